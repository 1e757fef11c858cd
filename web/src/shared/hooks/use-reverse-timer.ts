import { useCallback, useEffect, useRef, useState } from 'react';

export type ReverseTime = [number, number, number];

const step = ([h, m, s]: ReverseTime): ReverseTime | null => {
  if (h === 0 && m === 0 && s === 0) return null;
  if (m === 0 && s === 0) return [h - 1, 59, 59];
  if (s === 0) return [h, m - 1, 59];
  return [h, m, s - 1];
};

export function useReverseTimer({ hours = 0, minutes = 0, seconds = 0 }: { hours?: number; minutes?: number; seconds?: number } = {}) {
  const [time, setTime] = useState<ReverseTime>([hours, minutes, seconds]);
  const [isRunning, setIsRunning] = useState(false);
  const running = useRef(false);
  const given = useRef<ReverseTime>([hours, minutes, seconds]);
  given.current = [hours, minutes, seconds];

  useEffect(() => {
    if (!isRunning) return undefined;
    const id = setInterval(() => {
      setTime((current) => {
        const next = step(current);
        if (next) return next;
        running.current = false;
        setIsRunning(false);
        return current;
      });
    }, 1000);
    return () => clearInterval(id);
  }, [isRunning]);

  const start = useCallback(() => {
    if (running.current) return;
    running.current = true;
    setTime([...given.current]);
    setIsRunning(true);
  }, []);

  const reset = useCallback(() => {
    if (!running.current) return;
    setTime([...given.current]);
  }, []);

  return { isRunning, start, reset, time };
}

export default useReverseTimer;
