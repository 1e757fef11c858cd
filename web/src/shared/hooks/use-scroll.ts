import type { RefObject } from 'react';

type ElementRef = RefObject<HTMLElement | null> | undefined;

export type ScrollPosition = { top: number; bottom: number; left: number; right: number };

const elementOf = (target: ElementRef | HTMLElement | null | undefined): HTMLElement | null =>
  !target ? null : target instanceof HTMLElement ? target : (target.current ?? null);

export const scrollHelpers = {
  executeScrollToElement({
    ref,
    smooth,
    enable = true,
    block = 'end',
  }: {
    ref: ElementRef;
    smooth?: boolean;
    enable?: boolean;
    block?: 'start' | 'center' | 'end';
  }) {
    const el = elementOf(ref);
    if (!el || !enable) return;
    el.scrollIntoView({ behavior: smooth ? 'smooth' : 'auto', block, inline: 'nearest' });
  },

  getScrollPosition(target: ElementRef | HTMLElement | null | undefined): ScrollPosition | undefined {
    const el = elementOf(target);
    if (!el) return undefined;
    const top = Math.max(0, Math.floor(el.scrollTop));
    const bottom = Math.max(0, Math.floor(el.scrollHeight - el.scrollTop - el.clientHeight));
    return { top, bottom, left: 0, right: 0 };
  },

  scrollBottom({ ref, smooth, enable }: { ref: ElementRef; smooth?: boolean; enable?: boolean }) {
    const el = elementOf(ref);
    if (!el || enable !== true) return;
    el.scrollTo({ top: el.scrollHeight, behavior: smooth ? 'smooth' : 'auto' });
  },
};

export function useScroll() {
  return scrollHelpers;
}

export default useScroll;
