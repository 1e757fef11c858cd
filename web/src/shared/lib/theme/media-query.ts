import { useSyncExternalStore } from 'react';
import { breakpoints, type Breakpoint } from './breakpoints';

export type MediaQuery = {
  /** the size is at most the breakpoint */
  to: (bp: Breakpoint) => boolean;
  /** the size is at least the breakpoint */
  from: (bp: Breakpoint) => boolean;
  fromTo: (from: Breakpoint, to: Breakpoint) => boolean;
  /** the largest breakpoint not above the size */
  getCurrent: () => Breakpoint | undefined;
  only: (bp: Breakpoint) => boolean;
};

const ordered = (Object.entries(breakpoints) as [Breakpoint, number][]).sort((a, b) => b[1] - a[1]);

export function mediaQueryFor(size: number): MediaQuery {
  const getCurrent = () => ordered.find(([, px]) => px <= size)?.[0];
  return {
    to: (bp) => size <= breakpoints[bp],
    from: (bp) => size >= breakpoints[bp],
    fromTo: (from, to) => size >= breakpoints[from] && size <= breakpoints[to],
    getCurrent,
    only: (bp) => getCurrent() === bp,
  };
}

// Every reader re-evaluates on resize and stops listening when it unmounts.
function subscribe(listener: () => void) {
  window.addEventListener('resize', listener);
  return () => window.removeEventListener('resize', listener);
}

const innerWidth = () => window.innerWidth;
const innerHeight = () => window.innerHeight;

export function useWidthMediaQuery(): MediaQuery {
  return mediaQueryFor(useSyncExternalStore(subscribe, innerWidth, innerWidth));
}

export function useHeightMediaQuery(): MediaQuery {
  return mediaQueryFor(useSyncExternalStore(subscribe, innerHeight, innerHeight));
}
