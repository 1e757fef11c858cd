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

/** A snapshot that can be put into the cache as it is, or null. */
export function validSnapshot(value: unknown, now = Date.now()): PersistedClient | null {
  if (!isObject(value)) return null;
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
  return { timestamp, buster, clientState: { queries: clientState.queries, mutations } } as PersistedClient;
}

function snapshotKeys(value: unknown): unknown[][] {
  const queries = isObject(value) && isObject(value.clientState) ? value.clientState.queries : undefined;
  if (!Array.isArray(queries)) return [];
  return queries.filter((q) => isObject(q) && Array.isArray(q.queryKey)).map((q) => q.queryKey as unknown[]);
}

export interface PagePersister extends Persister {
  /** Stops every further write; the page is about to start over. */
  stop(): void;
}

/**
 * Saves the newest snapshot once the cache has been quiet for a second, and restores a
 * snapshot younger than a day, refreshing its entries a second after the restore.
 */
export function createPersister(queryClient: QueryClient, store: SnapshotStore): PagePersister {
  let timer: ReturnType<typeof setTimeout> | undefined;
  let stopped = false;

  return {
    persistClient(client) {
      if (stopped) return;
      const snapshot: PersistedClient = {
        ...client,
        clientState: { ...client.clientState, queries: client.clientState.queries.filter(keepQuery) },
      };
      clearTimeout(timer);
      timer = setTimeout(() => {
        timer = undefined;
        if (stopped) return;
        store.write(snapshot).catch((e) => console.error('saving the query cache failed', e));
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
      const snapshot = validSnapshot(stored);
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

    stop() {
      stopped = true;
      clearTimeout(timer);
      timer = undefined;
    },
  };
}
