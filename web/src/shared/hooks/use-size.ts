import { useEffect, useState, type RefObject } from 'react';

export type Size = { width: number; height: number };

/** The element's outer size, or the page root's inner size; measured at mount and on every window resize. */
export function useSize(ref?: RefObject<HTMLElement | null>): Size {
  const [size, setSize] = useState<Size>({ width: 0, height: 0 });
  useEffect(() => {
    const measure = () => {
      const el = ref?.current;
      if (el) {
        setSize({ width: el.offsetWidth, height: el.offsetHeight });
        return;
      }
      const root = document.getElementById('root');
      setSize({ width: root?.clientWidth ?? 0, height: root?.clientHeight ?? 0 });
    };
    measure();
    window.addEventListener('resize', measure);
    return () => window.removeEventListener('resize', measure);
  }, [ref]);
  return size;
}

export default useSize;
