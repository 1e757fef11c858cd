import { startTransition, useEffect, useRef, useState } from 'react';

/**
 * Seconds counted so far, advancing by `step` every `step` seconds; `active` is read once. A tick is
 * a transition: what it redraws (the app redraws the whole page with it) is drawn in short slices
 * that let frames and input through, never as one long task in the middle of scrolling or typing.
 */
export function useTimer(step: number, active = true): number {
  const [count, setCount] = useState(0);
  const activeAtStart = useRef(active);
  useEffect(() => {
    if (!activeAtStart.current || step <= 0) return undefined;
    const id = setInterval(() => startTransition(() => setCount((c) => c + step)), step * 1000);
    return () => clearInterval(id);
  }, [step]);
  return count;
}

export default useTimer;
