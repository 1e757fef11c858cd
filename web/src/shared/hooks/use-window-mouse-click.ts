import { useEffect, useState } from 'react';

export type MouseEventKind = 'contextmenu' | 'click' | 'mousedown' | 'mouseup';

/** Window coordinates of the last event of that kind, while not disabled. */
export function useWindowMouseClick(kind: MouseEventKind = 'contextmenu', disabled = false) {
  const [point, setPoint] = useState({ x: 0, y: 0 });
  useEffect(() => {
    if (disabled) return undefined;
    const listener = (e: MouseEvent) => setPoint({ x: e.clientX, y: e.clientY });
    window.addEventListener(kind, listener);
    return () => window.removeEventListener(kind, listener);
  }, [kind, disabled]);
  return point;
}

export default useWindowMouseClick;
