export type Debounced<A extends unknown[]> = ((...args: A) => void) & { cancel: () => void };

/** Trailing debounce: only the last call of a burst runs, `timeout` ms after it. Create once per module. */
export function debounce<A extends unknown[]>(fn: (...args: A) => unknown, timeout = 5000): Debounced<A> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const debounced = (...args: A) => {
    if (timer !== undefined) clearTimeout(timer);
    timer = setTimeout(() => {
      timer = undefined;
      fn(...args);
    }, timeout);
  };
  debounced.cancel = () => {
    if (timer !== undefined) clearTimeout(timer);
    timer = undefined;
  };
  return debounced;
}
