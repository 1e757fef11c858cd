import { useEffect, useRef, useState } from 'react';

/** Seconds counted so far, advancing by `step` every `step` seconds; `active` is read once. */
export function useTimer(step: number, active = true): number {
  const [count, setCount] = useState(0);
  const activeAtStart = useRef(active);
  useEffect(() => {
    if (!activeAtStart.current || step <= 0) return undefined;
    const id = setInterval(() => setCount((c) => c + step), step * 1000);
    return () => clearInterval(id);
  }, [step]);
  return count;
}

export default useTimer;
