import { useCallback, useMemo, useState } from 'react';

export type ScrollPosition = { top: number; bottom: number; left: number; right: number };

export type UseReturnedType<P = unknown> = {
  isOpen: boolean;
  open: (data?: P) => void;
  close: () => void;
  payload: P | null;
  scrollPosition: ScrollPosition;
  setScrollPosition: (position: ScrollPosition) => void;
};

const start: ScrollPosition = { top: 0, bottom: 0, left: 0, right: 0 };

// `onClick={modal.open}` hands over a click event, which is no payload.
const isEmpty = (data: unknown) =>
  data === undefined || data === null || (typeof data === 'object' && data !== null && 'nativeEvent' in data);

export function useModal<P = unknown>(): UseReturnedType<P> {
  const [isOpen, setIsOpen] = useState(false);
  const [payload, setPayload] = useState<P | null>(null);
  const [scrollPosition, setScrollPosition] = useState<ScrollPosition>(start);

  const open = useCallback((data?: P) => {
    if (!isEmpty(data)) setPayload(data as P);
    setIsOpen(true);
  }, []);
  const close = useCallback(() => setIsOpen(false), []);

  return useMemo(
    () => ({ isOpen, open, close, payload, scrollPosition, setScrollPosition }),
    [isOpen, open, close, payload, scrollPosition],
  );
}
