import type { Query, QueryClient } from '@tanstack/react-query';
import type { PersistedClient, Persister } from '@tanstack/react-query-persist-client';
import type { SnapshotStore } from './snapshot-store';

export const SAVE_DELAY = 1000;
export const INVALIDATE_DELAY = 1000;
export const MAX_AGE = 86400000;

type DehydratedQuery = PersistedClient['clientState']['queries'][number];

/** Entries kept in a snapshot: successful ones whose key does not mention "files". */
export function keepQuery(q: Pick<DehydratedQuery, 'queryHash' | 'state'> | Query): boolean {
  return q.state.status === 'success' && !q.queryHash.includes('files');
}

const isObject = (v: unknown): v is Record<string, any> => typeof v === 'object' && v !== null && !Array.isArray(v);

/** Who the page's cache belongs to, and whether it may still be written. */
export type SnapshotOwnership = {
  /** The signed-in viewer's id, or null while it is not known. */
  owner: () => number | string | null | undefined;
  /** False once the session's tokens are gone (this window or another signed out). */
  canWrite: () => boolean;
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
}

/**
 * Saves the newest snapshot once the cache has been quiet for a second, and restores a
 * snapshot younger than a day, refreshing its entries a second after the restore.
 */
export function createPersister(
  queryClient: QueryClient,
  store: SnapshotStore,
  ownership?: () => SnapshotOwnership | null,
): PagePersister {
  let timer: ReturnType<typeof setTimeout> | undefined;
  let stopped = false;
  let writing: Promise<void> = Promise.resolve();

  return {
    persistClient(client) {
      if (stopped) return;
      const queries = client.clientState.queries.filter(keepQuery);
      clearTimeout(timer);
      timer = setTimeout(() => {
        timer = undefined;
        if (stopped) return;
        const rules = ownership?.();
        let snapshot: OwnedSnapshot = { ...client, clientState: { ...client.clientState, queries } };
        if (rules) {
          // Decided when the write happens: another window may have signed out meanwhile.
          const owner = rules.owner();
          if (!rules.canWrite() || owner === null || owner === undefined) return;
          snapshot = { ...snapshot, owner };
        }
        writing = store.write(snapshot).catch((e) => console.error('saving the query cache failed', e));
      }, SAVE_DELAY);
    },

    async restoreClient() {
      let stored: unknown;
      try {
        stored = await store.read();
      } catch (e) {
        console.error('reading the query cache failed', e);
        stored = undefined;
      }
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
      clearTimeout(timer);
      timer = undefined;
      await store.remove();
    },

    async stop() {
      stopped = true;
      clearTimeout(timer);
      timer = undefined;
      await writing;
    },
  };
}
