import type { Query, QueryClient } from '@tanstack/react-query';
import type { PersistedClient, Persister } from '@tanstack/react-query-persist-client';
import { sinceLastInput } from '@/shared/lib/input-activity';
import type { SnapshotStore } from './snapshot-store';

export const SAVE_DELAY = 1000;
export const INVALIDATE_DELAY = 1000;
export const MAX_AGE = 86400000;

type DehydratedQuery = PersistedClient['clientState']['queries'][number];

/**
 * Entries kept in a snapshot: those holding good data, whose key does not mention "files". An entry
 * whose refetch failed (offline) still holds its last good data: dropping it would make the next
 * start begin from nothing.
 */
export function keepQuery(q: Pick<DehydratedQuery, 'queryHash' | 'state'> | Query): boolean {
  const { status, data } = q.state as { status: string; data?: unknown };
  return (status === 'success' || (status === 'error' && data !== undefined)) && !q.queryHash.includes('files');
}

/** A failed refetch is kept as the data it held; its error (which may carry the request) stays out. */
function asLastGood(query: DehydratedQuery): DehydratedQuery {
  if (query.state.status !== 'error') return query;
  return {
    ...query,
    state: { ...query.state, status: 'success', error: null, fetchFailureCount: 0, fetchFailureReason: null },
  } as DehydratedQuery;
}

const isObject = (v: unknown): v is Record<string, any> => typeof v === 'object' && v !== null && !Array.isArray(v);

/** Who the page's cache belongs to, and whether it may still be written. */
export type SnapshotOwnership = {
  /** The signed-in viewer's id, or null while it is not known. */
  owner: () => number | string | null | undefined;
  /** False once the session's tokens are gone (this window or another signed out). */
  canWrite: () => boolean;
  /** False in a window that starts from no snapshot at all (a call window): it is not even read. */
  canRead?: () => boolean;
};

export type OwnedSnapshot = PersistedClient & { owner?: number | string | null };

/**
 * A snapshot that can be put into the cache as it is, or null. With an owner to match, a
 * snapshot of anyone else (or of nobody known) is refused.
 */
export function validSnapshot(value: unknown, now = Date.now(), owner?: number | string | null): OwnedSnapshot | null {
  if (!isObject(value)) return null;
  if (owner !== undefined && (owner === null || value.owner !== owner)) return null;
  const { timestamp, buster = '', clientState } = value;
  if (typeof timestamp !== 'number' || !Number.isFinite(timestamp) || now - timestamp > MAX_AGE) return null;
  if (buster !== '') return null;
  if (!isObject(clientState) || !Array.isArray(clientState.queries)) return null;
  const mutations = clientState.mutations ?? [];
  if (!Array.isArray(mutations)) return null;
  const queriesOk = clientState.queries.every(
    (q: unknown) => isObject(q) && Array.isArray(q.queryKey) && typeof q.queryHash === 'string' && isObject(q.state),
  );
  if (!queriesOk || !mutations.every(isObject)) return null;
  return { timestamp, buster, clientState: { queries: clientState.queries, mutations }, ...(owner !== undefined ? { owner } : {}) } as OwnedSnapshot;
}

function snapshotKeys(value: unknown): unknown[][] {
  const queries = isObject(value) && isObject(value.clientState) ? value.clientState.queries : undefined;
  if (!Array.isArray(queries)) return [];
  return queries.filter((q) => isObject(q) && Array.isArray(q.queryKey)).map((q) => q.queryKey as unknown[]);
}

export interface PagePersister extends Persister {
  /** Stops every further write and waits for one already under way; the page is about to start over. */
  stop(): Promise<void>;
  /** Writes a snapshot still waiting for its turn now (the page is being hidden or left). */
  flush(): void;
  /** Starts reading the stored snapshot before the first render asks for it; the next restore takes it. */
  prefetch(): void;
}

const json = (value: unknown): string => JSON.stringify(value) ?? 'null';

/** `{...}` of `head`'s fields followed by `"key":text`. */
function withField(head: string, key: string, text: string): string {
  return `${head.slice(0, -1)}${head === '{}' ? '' : ','}${json(key)}:${text}}`;
}

/**
 * The JSON text of a snapshot, reusing the text of every value met before. The cache is only ever
 * given new versions of what changes (pages keep their identity while unchanged), so adding a page
 * serialises that page alone, not every page the list holds.
 *
 * `prepare` serialises, ahead of the write, the values not met before, while `more()` allows: the
 * texts of a long chat's pages are made in slices of idle time, and the write itself only joins them.
 */
export function snapshotWriter() {
  const texts = new WeakMap<object, string>();
  const once = (value: unknown): string => {
    if (typeof value !== 'object' || value === null) return json(value);
    let text = texts.get(value);
    if (text === undefined) {
      text = json(value);
      texts.set(value, text);
    }
    return text;
  };
  // the values whose texts are kept: the pages of a paged entry, or an entry's whole value
  const parts = (data: unknown): unknown[] => (isObject(data) && Array.isArray(data.pages) ? data.pages : [data]);
  const dataText = (data: unknown): string => {
    if (!isObject(data) || !Array.isArray(data.pages)) return once(data);
    const { pages, ...rest } = data;
    return withField(json(rest), 'pages', `[${(pages as unknown[]).map(once).join(',')}]`);
  };
  const queryText = (query: DehydratedQuery): string => {
    const { state, ...rest } = query;
    const { data, ...stateRest } = state as unknown as Record<string, unknown>;
    const stateText = data === undefined ? json(stateRest) : withField(json(stateRest), 'data', dataText(data));
    return withField(json(rest), 'state', stateText);
  };
  const write = (snapshot: OwnedSnapshot): string => {
    const { clientState, ...rest } = snapshot;
    const queries = `[${clientState.queries.map(queryText).join(',')}]`;
    return withField(json(rest), 'clientState', `{"queries":${queries},"mutations":${json(clientState.mutations)}}`);
  };
  /** True once every value of the snapshot has its text; at least one new value is serialised per call. */
  const prepare = (snapshot: OwnedSnapshot, more: () => boolean): boolean => {
    let made = 0;
    for (const query of snapshot.clientState.queries) {
      const data = (query.state as { data?: unknown }).data;
      if (data === undefined) continue;
      for (const value of parts(data)) {
        if (typeof value !== 'object' || value === null || texts.has(value)) continue;
        if (made > 0 && !more()) return false;
        once(value);
        made++;
      }
    }
    return true;
  };
  return Object.assign(write, { prepare });
}

/** What an idle slice has left, in milliseconds; without one, or once it timed out, all the time that is needed. */
export type IdleDeadline = { timeRemaining: () => number; didTimeout?: boolean };
export type Idle = { request: (cb: (deadline?: IdleDeadline) => void) => unknown; cancel: (handle: unknown) => void };
const browserIdle: Idle =
  typeof requestIdleCallback === 'function'
    ? { request: (cb) => requestIdleCallback(cb, { timeout: 2000 }), cancel: (h) => cancelIdleCallback(h as number) }
    : { request: (cb) => (cb(), undefined), cancel: () => undefined };

/** The snapshot goes out as one text, megabytes for a long chat: a write waits for a pause in the input... */
export const INPUT_QUIET = 1000;
/** ...but no longer than this after it fell due, so that a user who never pauses still has a recent snapshot. */
export const MAX_INPUT_WAIT = 30000;
// what an idle slice keeps free of serialising for the engine's own work
const SLICE_MARGIN = 2;

export type PersisterTiming = {
  idle?: Idle;
  /** Milliseconds since the user's last input in this page. */
  sinceInput?: () => number;
};

/**
 * Saves the newest snapshot once the cache has been quiet for a second (in the browser's idle time
 * after it, and once the user's input pauses), or at once when asked to flush, and restores a
 * snapshot younger than a day, refreshing its entries a second after the restore.
 */
export function createPersister(
  queryClient: QueryClient,
  store: SnapshotStore,
  ownership?: () => SnapshotOwnership | null,
  { idle = browserIdle, sinceInput = sinceLastInput }: PersisterTiming = {},
): PagePersister {
  let timer: ReturnType<typeof setTimeout> | undefined;
  let idleHandle: unknown;
  let pending: PersistedClient | null = null;
  let dueAt = 0;
  let stopped = false;
  let writing: Promise<void> = Promise.resolve();
  const toText = snapshotWriter();
  sinceInput(); // the user's input is watched from the start
  let early: Promise<unknown> | undefined;
  const readStored = (): Promise<unknown> =>
    store.read().catch((e) => {
      console.error('reading the query cache failed', e);
      return undefined;
    });

  const cancel = () => {
    clearTimeout(timer);
    timer = undefined;
    if (idleHandle !== undefined) idle.cancel(idleHandle);
    idleHandle = undefined;
  };

  /** The snapshot to store now, or null when none may be written. */
  const snapshotOf = (client: PersistedClient): OwnedSnapshot | null => {
    const rules = ownership?.();
    const queries = client.clientState.queries.filter(keepQuery).map(asLastGood);
    const snapshot: OwnedSnapshot = { ...client, clientState: { ...client.clientState, queries } };
    if (!rules) return snapshot;
    // Decided when the write happens: another window may have signed out meanwhile.
    const owner = rules.owner();
    if (!rules.canWrite() || owner === null || owner === undefined) return null;
    return { ...snapshot, owner };
  };

  const write = () => {
    cancel();
    const client = pending;
    pending = null;
    if (stopped || !client) return;
    const snapshot = snapshotOf(client);
    if (!snapshot) return;
    let text: string;
    try {
      text = toText(snapshot);
    } catch (e) {
      console.error('saving the query cache failed', e);
      return;
    }
    writing = store.write(text).catch((e) => console.error('saving the query cache failed', e));
  };

  // One idle slice: serialise what is new while the slice lasts; write once all is ready and the user pauses.
  const step = (deadline?: IdleDeadline) => {
    idleHandle = undefined;
    if (stopped || !pending) return;
    const snapshot = snapshotOf(pending);
    let ready = true;
    try {
      ready = !snapshot || toText.prepare(snapshot, () => !deadline || !!deadline.didTimeout || deadline.timeRemaining() > SLICE_MARGIN);
    } catch {
      // the write reports it
    }
    if (!ready) {
      idleHandle = idle.request(step);
      return;
    }
    const wait = Math.min(INPUT_QUIET - sinceInput(), dueAt + MAX_INPUT_WAIT - Date.now());
    if (wait > 0) {
      timer = setTimeout(() => {
        timer = undefined;
        idleHandle = idle.request(step);
      }, wait);
      return;
    }
    write();
  };

  return {
    persistClient(client) {
      if (stopped) return;
      pending = client;
      cancel();
      timer = setTimeout(() => {
        timer = undefined;
        dueAt = Date.now();
        idleHandle = idle.request(step);
      }, SAVE_DELAY);
    },

    flush() {
      if (pending) write();
    },

    prefetch() {
      if (ownership?.()?.canRead?.() === false) return;
      early ??= readStored();
    },

    async restoreClient() {
      if (ownership?.()?.canRead?.() === false) return undefined;
      // a read started before the first render is used once; a later restore reads anew
      const reading = early ?? readStored();
      early = undefined;
      const stored = await reading;
      if (stored === undefined || stored === null) return undefined;
      const keys = snapshotKeys(stored);
      setTimeout(() => {
        for (const queryKey of keys) void queryClient.invalidateQueries({ queryKey });
      }, INVALIDATE_DELAY);
      const rules = ownership?.();
      const snapshot = validSnapshot(stored, Date.now(), rules ? rules.owner() ?? null : undefined);
      if (!snapshot) {
        await store.remove().catch((e) => console.error('removing the query cache failed', e));
        return undefined;
      }
      return snapshot;
    },

    async removeClient() {
      cancel();
      pending = null;
      await store.remove();
    },

    async stop() {
      stopped = true;
      cancel();
      pending = null;
      await writing;
    },
  };
}

/**
 * A snapshot still waiting for its write is written when the page is hidden (the host hides its
 * windows) or left (closed, reloaded): the next start then begins from the newest state.
 */
export function flushWhenHidden(persister: PagePersister, target: Window = window): () => void {
  const onHide = () => persister.flush();
  const onVisibility = () => {
    if (target.document.visibilityState === 'hidden') persister.flush();
  };
  target.addEventListener('pagehide', onHide);
  target.document.addEventListener('visibilitychange', onVisibility);
  return () => {
    target.removeEventListener('pagehide', onHide);
    target.document.removeEventListener('visibilitychange', onVisibility);
  };
}
