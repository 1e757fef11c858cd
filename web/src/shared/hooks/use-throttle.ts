/**
 * Leading-edge throttle: runs at once, then ignores calls for `delay` ms; cancel stops it for good.
 * Holds its state in the returned pair, so create it once per module and share it.
 */
export function useThrottle<A extends unknown[], R>(
  fn: (...args: A) => R,
  delay: number,
): [(...args: A) => R | undefined, () => void] {
  let last: number | null = null;
  let cancelled = false;
  const call = (...args: A): R | undefined => {
    if (cancelled) return undefined;
    const now = Date.now();
    if (last !== null && now - last < delay) return undefined;
    last = now;
    return fn(...args);
  };
  const cancel = () => {
    cancelled = true;
  };
  return [call, cancel];
}

export default useThrottle;
