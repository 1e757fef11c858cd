type Getters<D> = { [K in keyof D]: () => D[K] };

/**
 * A read-only view over a server record: derived fields are computed on every read (those named
 * in `cached` once, until a write goes through the proxy), every other field reads through to the
 * record, and JSON.stringify gives the plain record back.
 * The proxy's own target is a fresh object so that frozen (immer) records work as well.
 */
export function createRecordProxy<R extends object, D extends object>(
  record: R,
  derived: Getters<D>,
  options: { writable?: boolean; cached?: ReadonlySet<keyof D> } = {},
): R & Readonly<D> {
  const isDerived = (key: PropertyKey) => Object.prototype.hasOwnProperty.call(derived, key);
  const getters = derived as Record<PropertyKey, () => unknown>;
  let known: Map<PropertyKey, unknown> | null = null;
  const once = options.cached?.size ? (options.cached as ReadonlySet<PropertyKey>) : null;
  const read = once
    ? (key: PropertyKey) => {
        if (!once.has(key)) return getters[key]();
        known ??= new Map();
        if (known.has(key)) return known.get(key);
        const value = getters[key]();
        known.set(key, value);
        return value;
      }
    : (key: PropertyKey) => getters[key]();
  const toJSON = () => record;
  return new Proxy({} as R & D, {
    get(_t, key) {
      if (key === 'toJSON') return toJSON;
      if (isDerived(key)) return read(key);
      return Reflect.get(record, key);
    },
    set(_t, key, value) {
      if (!options.writable || isDerived(key)) return false;
      known = null;
      return Reflect.set(record, key, value);
    },
    has(_t, key) {
      return isDerived(key) || Reflect.has(record, key);
    },
    ownKeys() {
      return Reflect.ownKeys(record);
    },
    getOwnPropertyDescriptor(_t, key) {
      const desc = Reflect.getOwnPropertyDescriptor(record, key);
      return desc ? { ...desc, configurable: true } : undefined;
    },
    deleteProperty() {
      return false;
    },
  });
}
