import { useCallback } from 'react';

/**
 * A ref that gives an <img> its address, for use instead of the `src` prop. React sets the prop of a
 * new <img> twice (while creating it, then again once it is in the page), and the browser looks the
 * picture up for each: for an object address, that is a call into the browser per picture shown.
 */
export function useImgSrc(src: string | null | undefined) {
  return useCallback(
    (img: HTMLImageElement | null) => {
      if (!img) return;
      if (!src) img.removeAttribute('src');
      else if (img.getAttribute('src') !== src) img.setAttribute('src', src);
    },
    [src],
  );
}
