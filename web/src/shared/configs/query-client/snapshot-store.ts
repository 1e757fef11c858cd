import { createStore, del, get } from 'idb-keyval';
import { fs } from '@/shared/hooks/use-fs';
import { hostIsRunning } from '@/shared/lib/host';

/** Where the query-cache snapshot lives between page loads. */
export interface SnapshotStore {
  /** The stored snapshot, or undefined when there is none or it cannot be read. */
  read(): Promise<unknown>;
  /** Stores the snapshot's JSON text. */
  write(text: string): Promise<void>;
  remove(): Promise<void>;
}

export const IDB_KEY = 'queryState';
const FILE = { baseDir: 'document', folder: 'cache', fileName: 'state' } as const;

/** `<Documents>/Tolvek/cache/json/state` through the host. */
export const fileSnapshotStore: SnapshotStore = {
  async read() {
    return (await fs.getJson(FILE)) ?? undefined;
  },
  async write(text) {
    await fs.saveAsJson({ ...FILE, text });
  },
  async remove() {
    await fs.removeJson(FILE);
  },
};

// idb-keyval's default database and store, through one connection that the read at start opens,
// so that a write when the page is left needs no new connection
let keyvalStore: ReturnType<typeof createStore> | undefined;
const keyval = () => (keyvalStore ??= createStore('keyval-store', 'keyval'));

/** The default idb-keyval store of the browser, as JSON text. */
export const idbSnapshotStore: SnapshotStore = {
  async read() {
    const text = await get<string>(IDB_KEY, keyval());
    if (text === undefined) return undefined;
    try {
      return JSON.parse(text);
    } catch {
      await del(IDB_KEY, keyval());
      return undefined;
    }
  },
  write(text) {
    return keyval()('readwrite', (store) => {
      store.put(text, IDB_KEY);
      // committed at once: the page may be going away (a transaction left open then is dropped)
      store.transaction.commit?.();
      return new Promise<void>((resolve, reject) => {
        store.transaction.oncomplete = () => resolve();
        store.transaction.onabort = store.transaction.onerror = () => reject(store.transaction.error);
      });
    });
  },
  async remove() {
    await del(IDB_KEY, keyval());
  },
};

export function pageSnapshotStore(): SnapshotStore {
  return hostIsRunning() ? fileSnapshotStore : idbSnapshotStore;
}
