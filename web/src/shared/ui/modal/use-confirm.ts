import { useCallback, useMemo, useRef, useState } from 'react';

export type ConfirmTexts = {
  okText?: string;
  closeText?: string;
  title?: string;
  subtitle?: string;
};

export type UseConfirmReturnedType<T = unknown> = ConfirmTexts & {
  isOpen: boolean;
  open: (payload?: T, texts?: ConfirmTexts) => void;
  close: () => void;
  callback: (answer: boolean) => void;
  callbackData: { value: T | undefined };
};

export function useConfirm<T = unknown>(cb: (answer: boolean, payload: T | undefined) => void): UseConfirmReturnedType<T> {
  const [isOpen, setIsOpen] = useState(false);
  const [texts, setTexts] = useState<ConfirmTexts>({});
  const [callbackData, setCallbackData] = useState<{ value: T | undefined }>({ value: undefined });
  // the newest `cb`, so an answer never reaches a stale screen
  const cbRef = useRef(cb);
  cbRef.current = cb;
  const dataRef = useRef(callbackData);
  dataRef.current = callbackData;

  const open = useCallback((payload?: T, nextTexts?: ConfirmTexts) => {
    const data = { value: payload };
    dataRef.current = data;
    setCallbackData(data);
    setIsOpen(true);
    // only the texts given, so texts that a screen passes as props stay in force
    const given: ConfirmTexts = {};
    for (const key of ['okText', 'closeText', 'title', 'subtitle'] as const) {
      if (nextTexts?.[key] !== undefined) given[key] = nextTexts[key];
    }
    setTexts(given);
  }, []);

  const close = useCallback(() => {
    setIsOpen(false);
    const data = { value: undefined };
    dataRef.current = data;
    setCallbackData(data);
  }, []);

  const callback = useCallback((answer: boolean) => cbRef.current(answer, dataRef.current.value), []);

  return useMemo(() => ({ ...texts, isOpen, open, close, callback, callbackData }), [texts, isOpen, open, close, callback, callbackData]);
}
