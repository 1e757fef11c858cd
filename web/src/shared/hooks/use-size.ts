import { useEffect, useState, type RefObject } from 'react';

export type Size = { width: number; height: number };

/**
 * The element's outer size, or the page root's inner size. An element is watched itself: its size
 * may change after the window's, once the layout that depends on the window's width has followed.
 */
export function useSize(ref?: RefObject<HTMLElement | null>): Size {
  const [size, setSize] = useState<Size>({ width: 0, height: 0 });
  useEffect(() => {
    const el = ref?.current;
    const measure = () => {
      const root = el ?? document.getElementById('root');
      const width = el ? el.offsetWidth : (root?.clientWidth ?? 0);
      const height = el ? el.offsetHeight : (root?.clientHeight ?? 0);
      setSize((was) => (was.width === width && was.height === height ? was : { width, height }));
    };
    measure();
    if (el && typeof ResizeObserver !== 'undefined') {
      const observer = new ResizeObserver(measure);
      observer.observe(el);
      return () => observer.disconnect();
    }
    window.addEventListener('resize', measure);
    return () => window.removeEventListener('resize', measure);
  }, [ref]);
  return size;
}

export default useSize;
