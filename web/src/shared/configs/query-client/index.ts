import { QueryClient } from '@tanstack/react-query';
import type { PersistQueryClientProviderProps } from '@tanstack/react-query-persist-client';
import { createPersister, flushWhenHidden, keepQuery, MAX_AGE, type PagePersister, type SnapshotOwnership } from './persister';
import { pageSnapshotStore } from './snapshot-store';

export { createPersister, flushWhenHidden, keepQuery, snapshotWriter, validSnapshot, SAVE_DELAY, INVALIDATE_DELAY, MAX_AGE } from './persister';
export type { PagePersister, SnapshotOwnership, OwnedSnapshot } from './persister';
export { fileSnapshotStore, idbSnapshotStore, pageSnapshotStore, IDB_KEY } from './snapshot-store';
export type { SnapshotStore } from './snapshot-store';

export const GC_TIME = 1440000;

export function createQueryClient() {
  return new QueryClient({
    defaultOptions: {
      queries: {
        retry: 0,
        refetchOnReconnect: true,
        refetchOnWindowFocus: false,
        gcTime: GC_TIME,
      },
      // A change made without a connection fails at once and says so: a paused mutation looks saved,
      // and it cannot outlive the window, since its function is not part of the stored snapshot.
      mutations: { networkMode: 'always' },
    },
  });
}

/** The page's one query client. */
export const queryClient = createQueryClient();

const persisters = new WeakMap<QueryClient, PagePersister>();
let ownership: SnapshotOwnership | null = null;

/** The composition root says whose cache this is and when it may no longer be written. */
export function configureQueryCache(rules: SnapshotOwnership) {
  ownership = rules;
}

/** The persister of a query client (one per client). */
export function usePersister(client: QueryClient = queryClient): PagePersister {
  let persister = persisters.get(client);
  if (!persister) {
    persister = createPersister(client, pageSnapshotStore(), () => ownership);
    persisters.set(client, persister);
    if (typeof window !== 'undefined') flushWhenHidden(persister);
  }
  return persister;
}

export function persistOptions(client: QueryClient = queryClient): PersistQueryClientProviderProps['persistOptions'] {
  return {
    persister: usePersister(client),
    maxAge: MAX_AGE,
    buster: '',
    dehydrateOptions: { shouldDehydrateQuery: keepQuery },
  };
}

/**
 * Empties the page's query cache and deletes its stored snapshot, for good in this page:
 * the next sign-in must never start from another account's data.
 */
export async function dropQueryCache(client: QueryClient = queryClient): Promise<void> {
  const persister = usePersister(client);
  await persister.stop();
  client.clear();
  try {
    await persister.removeClient();
  } catch (e) {
    console.error('removing the query cache failed', e);
  }
}
