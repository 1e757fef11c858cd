type Getters<D> = { [K in keyof D]: () => D[K] };

/**
 * A read-only view over a server record: derived fields are computed on every read, every other
 * field reads through to the record, and JSON.stringify gives the plain record back.
 * The proxy's own target is a fresh object so that frozen (immer) records work as well.
 */
export function createRecordProxy<R extends object, D extends object>(
  record: R,
  derived: Getters<D>,
  options: { writable?: boolean } = {},
): R & Readonly<D> {
  const isDerived = (key: PropertyKey) => Object.prototype.hasOwnProperty.call(derived, key);
  return new Proxy({} as R & D, {
    get(_t, key) {
      if (key === 'toJSON') return () => record;
      if (isDerived(key)) return (derived as Record<PropertyKey, () => unknown>)[key]();
      return Reflect.get(record, key);
    },
    set(_t, key, value) {
      if (!options.writable || isDerived(key)) return false;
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
