import { create, type StoreApi, type UseBoundStore } from 'zustand';

export namespace UseZustandTypes {
  export type Updater<T> = (values: { [K in keyof T]?: T[K] }) => void;

  export type Use<T> = () => { state: Store<T>; updater: Updater<T> };

  export type ArrayOps<I> = {
    push: (item: I) => void;
    concat: (items: I[]) => void;
    splice: (start: number, deleteCount: number, item?: I) => void;
    /** Replaces the value by the part from `start` to `end`. */
    slice: (start?: number, end?: number) => void;
    forEach: (fn: (item: I, index: number, array: I[]) => void) => void;
    indexOf: (item: I, fromIndex?: number) => number;
  };

  export type BaseSlice<V> = {
    value: V;
    set: (value: V) => void;
    clear: () => void;
  };

  export type Slice<V, Extra = unknown> = BaseSlice<V> &
    ([NonNullable<V>] extends [Array<infer I>] ? ArrayOps<I> : unknown) &
    (Extra extends object ? Extra : unknown);

  /** Extra operations per slice, as returned by `methods`. */
  export type Methods<T> = { [K in keyof T]?: Record<string, any> };

  export type Store<T, M extends Methods<T> = {}> = {
    [K in keyof T]: Slice<T[K], K extends keyof M ? M[K] : unknown>;
  };

  /** What views take as prop types: the slices of a store. */
  export type StoreTypes<T, M extends Methods<T> = {}> = Store<T, M>;

  export type Options<T, M extends Methods<T> = {}> = {
    keys: (keyof T & string)[];
    default?: { [K in keyof T]?: T[K] };
    methods?: { [K in keyof M & keyof T]: (use: Use<T>) => M[K] };
    forStorage?: { storageName: string } & ({ all: true; keys?: undefined } | { all?: false; keys: (keyof T & string)[] });
  };

  export type Hooks<T, M extends Methods<T> = {}> = { [K in keyof T]: () => Store<T, M>[K] };

  export type Result<T, M extends Methods<T> = {}> = UseBoundStore<StoreApi<Store<T, M>>> & {
    use: Hooks<T, M>;
    setStateOutsideComponent: Updater<T>;
  };
}

type AnyRecord = Record<string, any>;

/** Reads the persisted object; anything that is not a JSON object counts as empty. */
export function readStoredObject(storageName: string): AnyRecord | null {
  let text: string | null;
  try {
    text = localStorage.getItem(storageName);
  } catch {
    return null;
  }
  if (text == null || text === '') return null;
  try {
    const parsed = JSON.parse(text);
    return parsed && typeof parsed === 'object' && !Array.isArray(parsed) ? parsed : null;
  } catch {
    return null;
  }
}

function writeStoredObject(storageName: string, obj: AnyRecord) {
  try {
    localStorage.setItem(storageName, JSON.stringify(obj));
  } catch (e) {
    console.error(e);
  }
}

/** Re-reads what is stored and changes only one field, so writes of other slices (and other windows) survive. */
function persistField(storageName: string, key: string, value: unknown, remove = false) {
  const stored = readStoredObject(storageName) ?? {};
  if (remove) delete stored[key];
  else stored[key] = value === undefined ? null : value;
  writeStoredObject(storageName, stored);
}

export function useZustand<T extends AnyRecord, M extends UseZustandTypes.Methods<T> = {}>(
  options: UseZustandTypes.Options<T, M>,
): UseZustandTypes.Result<T, M> {
  const { keys, forStorage } = options;
  const defaults: AnyRecord = options.default ?? {};
  const storageName = forStorage?.storageName;
  const persisted = new Set<string>(forStorage ? (forStorage.all ? keys : forStorage.keys ?? []) : []);
  const stored = storageName ? readStoredObject(storageName) : null;

  const isPersisted = (key: string) => !!storageName && persisted.has(key);
  const hasDefault = (key: string) => Object.prototype.hasOwnProperty.call(defaults, key) && defaults[key] !== undefined;
  const defaultOf = (key: string) => (hasDefault(key) ? defaults[key] : null);

  let store: UseBoundStore<StoreApi<AnyRecord>>;

  const setValue = (key: string, value: unknown) => {
    store.setState((state) => ({ [key]: { ...state[key], value } }));
    if (isPersisted(key)) persistField(storageName!, key, value);
  };

  const clearValue = (key: string) => {
    const value = defaultOf(key);
    store.setState((state) => ({ [key]: { ...state[key], value } }));
    if (isPersisted(key) && readStoredObject(storageName!)) {
      persistField(storageName!, key, value, !hasDefault(key));
    }
  };

  const updater: UseZustandTypes.Updater<T> = (values) => {
    for (const key of Object.keys(values)) {
      if (keys.includes(key)) setValue(key, (values as AnyRecord)[key]);
    }
  };

  const use: UseZustandTypes.Use<T> = () => ({ state: store.getState() as any, updater });

  const current = (key: string): any[] => {
    const v = store.getState()[key]?.value;
    return Array.isArray(v) ? v : [];
  };

  const arrayOps = (key: string): UseZustandTypes.ArrayOps<any> => ({
    push: (item) => setValue(key, [...current(key), item]),
    concat: (items) => setValue(key, current(key).concat(items)),
    splice: (start, deleteCount, ...rest) => {
      const next = [...current(key)];
      if (rest.length && rest[0] !== undefined) next.splice(start, deleteCount, rest[0]);
      else next.splice(start, deleteCount);
      setValue(key, next);
    },
    slice: (start, end) => setValue(key, current(key).slice(start, end)),
    forEach: (fn) => current(key).forEach(fn),
    indexOf: (item, fromIndex) => current(key).indexOf(item, fromIndex),
  });

  store = create<AnyRecord>(() => {
    const initial: AnyRecord = {};
    for (const key of keys) {
      const value = stored && Object.prototype.hasOwnProperty.call(stored, key) ? stored[key] : defaultOf(key);
      initial[key] = { value, set: (v: unknown) => setValue(key, v), clear: () => clearValue(key) };
    }
    return initial;
  });

  // Extra operations and list operations need the store to exist (their `use` reads it).
  const withOps: AnyRecord = {};
  for (const key of keys) {
    const slice = { ...store.getState()[key] };
    const method = (options.methods as AnyRecord | undefined)?.[key];
    if (method) Object.assign(slice, method(use));
    if (Array.isArray(slice.value)) Object.assign(slice, arrayOps(key));
    withOps[key] = slice;
  }
  store.setState(withOps);

  if (storageName) {
    const missing = keys.filter((key) => isPersisted(key) && hasDefault(key) && !(stored && key in stored));
    if (missing.length) {
      const obj = readStoredObject(storageName) ?? {};
      for (const key of missing) obj[key] = defaults[key];
      writeStoredObject(storageName, obj);
    }
  }

  const hooks: AnyRecord = {};
  for (const key of keys) hooks[key] = () => store((state) => state[key]);

  return Object.assign(store, { use: hooks, setStateOutsideComponent: updater }) as any;
}
