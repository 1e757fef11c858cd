type Getters<D> = { [K in keyof D]: () => D[K] };

/**
 * A read-only view over a server record: derived fields are computed on every read (those named
 * in `cached` once, until a write goes through the proxy), every other field reads through to the
 * record, and JSON.stringify gives the plain record back. Its derived fields are closures over the
 * record; where thousands of proxies are kept, a `recordProxyKind` costs less.
 */
export function createRecordProxy<R extends object, D extends object>(
  record: R,
  derived: Getters<D>,
  options: { writable?: boolean; cached?: ReadonlySet<keyof D> } = {},
): R & Readonly<D> {
  return recordProxyKind<R, null, D>(derived, options)(record, null);
}

/** The record behind a proxy of a kind, read without going through `toJSON`. */
const RECORD = Symbol('record');

/** What the derived fields of a proxy of a kind read: its record and the extra input it was made with. */
export type KindState<R, X> = { readonly record: R; readonly extra: X };
type KindGetters<R, X, D> = { [K in keyof D]: (state: KindState<R, X>, self: R & Readonly<D>) => D[K] };

const UNSET = Symbol('unset');
const NO_PLACES: ReadonlyMap<PropertyKey, number> = new Map();

class State<R, X> implements KindState<R, X> {
  /** the cached fields' values, by their place in the kind's list */
  slots: unknown[] | null = null;
  constructor(
    readonly record: R,
    readonly extra: X,
  ) {}
}

/** JSON.stringify and `toJSON()` give the plain record back. */
function kindToJSON(this: { [RECORD]: unknown }) {
  return this[RECORD];
}

/**
 * A kind of record proxy: its derived fields are written once, as functions of the proxy's state, and
 * every proxy of the kind shares one handler. The proxy's own target is a state object of its own, so
 * that frozen (immer) records work as well.
 * A proxy then costs one small object besides itself instead of a closure per field, which counts
 * where thousands of them are kept (each one the engine's collector copies while it is young).
 */
export function recordProxyKind<R extends object, X, D extends object>(
  derived: KindGetters<R, X, D>,
  options: { writable?: boolean; cached?: ReadonlySet<keyof D> } = {},
): (record: R, extra: X) => R & Readonly<D> {
  const getters = derived as unknown as Record<PropertyKey, (state: State<R, X>, self: unknown) => unknown>;
  const isDerived = (key: PropertyKey) => Object.prototype.hasOwnProperty.call(getters, key);
  const cached = [...((options.cached ?? []) as Iterable<PropertyKey>)];
  const place: ReadonlyMap<PropertyKey, number> = cached.length ? new Map(cached.map((key, i) => [key, i])) : NO_PLACES;
  const handler: ProxyHandler<State<R, X>> = {
    get(state, key, self) {
      if (key === RECORD) return state.record;
      if (key === 'toJSON') return kindToJSON;
      if (!isDerived(key)) return Reflect.get(state.record, key);
      const at = place.get(key);
      if (at === undefined) return getters[key](state, self);
      const slots = (state.slots ??= new Array<unknown>(place.size).fill(UNSET));
      if (slots[at] !== UNSET) return slots[at];
      return (slots[at] = getters[key](state, self));
    },
    set(state, key, value) {
      if (!options.writable || isDerived(key)) return false;
      state.slots = null;
      return Reflect.set(state.record, key, value);
    },
    has(state, key) {
      return isDerived(key) || Reflect.has(state.record, key);
    },
    ownKeys(state) {
      return Reflect.ownKeys(state.record);
    },
    getOwnPropertyDescriptor(state, key) {
      const desc = Reflect.getOwnPropertyDescriptor(state.record, key);
      return desc ? { ...desc, configurable: true } : undefined;
    },
    deleteProperty() {
      return false;
    },
  };
  return (record, extra) => new Proxy(new State(record, extra), handler) as unknown as R & Readonly<D>;
}

/** The record behind a proxy of a kind or one made by `createRecordProxy`. */
export function proxiedRecord<R>(proxy: R): R {
  const own = (proxy as { [RECORD]?: R })[RECORD];
  return own !== undefined ? own : (proxy as unknown as { toJSON(): R }).toJSON();
}
