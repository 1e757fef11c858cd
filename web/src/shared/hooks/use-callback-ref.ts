import { useEffect, useRef, useState } from 'react';

/** A ref setter; after mounting and after each render in which the element changed, `callback` gets it (or null). */
export function useCallbackRef<T extends Element = HTMLElement>(callback: (element: T | null) => void) {
  const [element, setElement] = useState<T | null>(null);
  const cb = useRef(callback);
  cb.current = callback;
  useEffect(() => {
    cb.current(element);
  }, [element]);
  return setElement;
}

export default useCallbackRef;
