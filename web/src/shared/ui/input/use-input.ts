import { useCallback, useEffect, useMemo, useRef, useState, type ChangeEvent } from 'react';
import { acceptsText, type OnlyType } from './filters';

export type UseInputOptions = {
  initialValue?: string;
  /** checked by the validation library (see yupSchemas) */
  yupSchema?: { validate(value: string): Promise<unknown> };
  realtimeValidate?: boolean;
  callback?: (value: string) => void;
  debounceDelay?: number;
  onFocus?: (focused: boolean) => void;
  onlyType?: OnlyType;
  resetFocusError?: boolean;
  callbackPhone?: (phone: string) => void;
};

export type UseReturnedType = {
  value: string;
  error: boolean;
  errorTitle: string;
  onChange: (e: ChangeEvent<HTMLInputElement | HTMLTextAreaElement>) => void;
  clear: () => void;
  reload: () => void;
  asyncValidate: () => Promise<{ error: string; value: string }>;
  setError: (text: string) => void;
  setValue: (value: string) => void;
  onFocus: () => void;
  focus?: (focused: boolean) => void;
  callbackPhone?: (phone: string) => void;
};

async function validate(schema: UseInputOptions['yupSchema'], value: string): Promise<string> {
  if (!schema) return '';
  try {
    await schema.validate(value);
    return '';
  } catch (e) {
    // the library's own error, known by its name: the library itself is fetched only when needed
    if (e instanceof Error && e.name === 'ValidationError') return (e as Error & { errors?: string[] }).errors?.[0] ?? e.message;
    return e instanceof Error ? e.message : String(e);
  }
}

export function useInput({
  initialValue = '',
  yupSchema,
  realtimeValidate,
  callback,
  debounceDelay = 0,
  onFocus,
  onlyType,
  resetFocusError = true,
  callbackPhone,
}: UseInputOptions = {}): UseReturnedType {
  const [value, setValueState] = useState(initialValue);
  const [errorTitle, setError] = useState('');

  const schemaRef = useRef(yupSchema);
  schemaRef.current = yupSchema;
  const valueRef = useRef(value);
  valueRef.current = value;

  // a validation that finished after a newer one started must not win
  const run = useRef(0);
  const check = useCallback(async (text: string) => {
    const id = ++run.current;
    const message = await validate(schemaRef.current, text);
    if (id === run.current) setError(message);
    return message;
  }, []);

  useEffect(() => {
    if (initialValue) setValueState(initialValue);
  }, [initialValue]);

  const realtime = useRef(realtimeValidate);
  realtime.current = realtimeValidate;
  useEffect(() => {
    if (realtimeValidate) void check(valueRef.current);
  }, [realtimeValidate, check]);

  // the callback runs `debounceDelay` ms after the last change, once the value was ever non-empty
  const callbackRef = useRef(callback);
  callbackRef.current = callback;
  const everFilled = useRef(false);
  const mounted = useRef(false);
  useEffect(() => {
    if (value) everFilled.current = true;
    if (!mounted.current) {
      mounted.current = true;
      return;
    }
    if (!everFilled.current || !callbackRef.current) return;
    const timer = setTimeout(() => callbackRef.current?.(value), debounceDelay);
    return () => clearTimeout(timer);
  }, [value, debounceDelay]);

  const onChange = useCallback(
    (e: ChangeEvent<HTMLInputElement | HTMLTextAreaElement>) => {
      const text = e.target.value;
      if (!acceptsText(text, onlyType)) return;
      setValueState(text);
      if (realtime.current) void check(text);
    },
    [onlyType, check],
  );

  const setValue = useCallback(
    (text: string) => {
      setValueState(text);
      if (realtime.current) void check(text);
    },
    [check],
  );

  const clear = useCallback(() => {
    run.current++;
    setValueState('');
    setError('');
  }, []);

  const initialRef = useRef(initialValue);
  initialRef.current = initialValue;
  const reload = useCallback(() => {
    run.current++;
    setValueState(initialRef.current);
    setError('');
  }, []);

  const asyncValidate = useCallback(async () => {
    const current = valueRef.current;
    const error = await check(current);
    return { error, value: current };
  }, [check]);

  const focusHandler = useCallback(() => {
    if (!onFocus && resetFocusError) setError('');
  }, [onFocus, resetFocusError]);

  return useMemo(
    () => ({
      value,
      error: !!errorTitle,
      errorTitle,
      onChange,
      clear,
      reload,
      asyncValidate,
      setError,
      setValue,
      onFocus: focusHandler,
      focus: onFocus,
      callbackPhone,
    }),
    [value, errorTitle, onChange, clear, reload, asyncValidate, setValue, focusHandler, onFocus, callbackPhone],
  );
}
