import { useCallback, useEffect, useMemo, useRef, useState } from 'react';

type Id = string | number;
type WithId = { id: Id };

export type UseArrayOptions<T extends WithId> = {
  initialArr?: T[];
  /** false: a single selection, adding an item first empties the list. */
  multiple?: boolean;
};

export type UseArray<T extends WithId> = {
  array: T[];
  length: number;
  push: (item: T) => void;
  unshift: (item: T) => void;
  concat: (items: T[]) => void;
  replace: (items: T[]) => void;
  clear: () => void;
  findById: (id: Id) => T | null;
  getIds: () => Id[];
  deleteById: (id: Id) => void;
  deleteByIds: (ids: Id[]) => void;
  pushOrDelete: (item: T) => void;
  unshiftOrDelete: (item: T) => void;
  pushUnique: (item: T) => void;
};

export function useArray<T extends WithId>({ initialArr, multiple = true }: UseArrayOptions<T> = {}): UseArray<T> {
  const [array, setArray] = useState<T[]>(() => initialArr ?? []);
  const first = useRef(true);
  const initialLength = initialArr?.length;

  useEffect(() => {
    if (first.current) {
      first.current = false;
      return;
    }
    setArray(initialArr ?? []);
    // Only a change of the initial list's length replaces the list.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [initialLength]);

  const base = useCallback((list: T[]) => (multiple ? list : []), [multiple]);

  const push = useCallback((item: T) => setArray((list) => [...base(list), item]), [base]);
  const unshift = useCallback((item: T) => setArray((list) => [item, ...base(list)]), [base]);
  const toggle = useCallback(
    (item: T, front: boolean) =>
      setArray((list) => {
        if (list.some((i) => i.id === item.id)) return list.filter((i) => i.id !== item.id);
        return front ? [item, ...base(list)] : [...base(list), item];
      }),
    [base],
  );

  const ops = useMemo(
    () => ({
      push,
      unshift,
      concat: (items: T[]) => setArray((list) => list.concat(items)),
      replace: (items: T[]) => setArray([...items]),
      clear: () => setArray([]),
      deleteById: (id: Id) => setArray((list) => list.filter((i) => i.id !== id)),
      deleteByIds: (ids: Id[]) => {
        const set = new Set(ids);
        setArray((list) => list.filter((i) => !set.has(i.id)));
      },
      pushOrDelete: (item: T) => toggle(item, false),
      unshiftOrDelete: (item: T) => toggle(item, true),
      pushUnique: (item: T) => setArray((list) => (list.some((i) => i.id === item.id) ? list : [...list, item])),
    }),
    [push, unshift, toggle],
  );

  return {
    array,
    length: array.length,
    ...ops,
    findById: (id: Id) => array.find((i) => i.id === id) ?? null,
    getIds: () => array.map((i) => i.id),
  };
}

export default useArray;
