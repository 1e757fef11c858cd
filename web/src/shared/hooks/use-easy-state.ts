import { useCallback, useEffect, useRef, useState } from 'react';
import { produce, type Draft } from 'immer';

export type EasyStateRecipe<T> = (draft: Draft<T>) => void | T | Draft<T>;

export type EasyState<T> = {
  readonly value: T;
  set: (next: T | EasyStateRecipe<T>, callback?: (value: T) => void) => void;
  readonly prevValue: T | undefined;
} & (T extends boolean ? { toggle: () => void } : { toggle?: undefined });

export function useEasyState<T>(initial: T | (() => T), updateTrigger?: (value: T) => void): EasyState<T> {
  const [value, setValue] = useState<T>(initial as T | (() => T));
  const pendingCallback = useRef<((value: T) => void) | null>(null);
  const prevRef = useRef<T | undefined>(undefined);
  const trigger = useRef(updateTrigger);
  trigger.current = updateTrigger;
  const isFirst = useRef(true);

  useEffect(() => {
    if (isFirst.current) {
      isFirst.current = false;
      return;
    }
    const cb = pendingCallback.current;
    pendingCallback.current = null;
    cb?.(value);
  }, [value]);

  useEffect(() => {
    prevRef.current = value;
  });

  // The newest value, also between a set and the render it causes, so quick successive calls chain.
  const latest = useRef(value);

  const set = useCallback((next: T | EasyStateRecipe<T>, callback?: (value: T) => void) => {
    if (callback) pendingCallback.current = callback;
    if (typeof next === 'function') {
      const produced = produce(latest.current, next as any) as T;
      latest.current = produced;
      setValue(() => produced);
    } else {
      latest.current = next;
      setValue(() => next);
      trigger.current?.(next);
    }
  }, []);

  const toggle = useCallback(() => {
    const flipped = !latest.current as T;
    latest.current = flipped;
    setValue(() => flipped);
    trigger.current?.(flipped);
  }, []);

  const result: Record<string, unknown> = { value, set, prevValue: prevRef.current };
  if (typeof value === 'boolean') result.toggle = toggle;
  return result as EasyState<T>;
}

export default useEasyState;
