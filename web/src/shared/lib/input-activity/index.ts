// When the user last gave this page input: work that holds the main thread for long (a megabyte
// snapshot) waits for a pause, so that it never lands in the middle of a scroll or a typed word.
const EVENTS = ['wheel', 'pointerdown', 'pointermove', 'keydown', 'touchstart', 'touchmove'] as const;

let last = -Infinity;
let watching = false;

const seen = () => {
  last = performance.now();
};

/** Milliseconds since the last input (Infinity before any); starts watching on its first call. */
export function sinceLastInput(): number {
  if (!watching && typeof window !== 'undefined') {
    watching = true;
    for (const type of EVENTS) window.addEventListener(type, seen, { capture: true, passive: true });
  }
  return performance.now() - last;
}
