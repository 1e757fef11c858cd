import { del, get, set } from 'idb-keyval';
import { fs } from '@/shared/hooks/use-fs';
import { hostIsRunning } from '@/shared/lib/host';

/** Where the query-cache snapshot lives between page loads. */
export interface SnapshotStore {
  /** The stored snapshot, or undefined when there is none or it cannot be read. */
  read(): Promise<unknown>;
  write(snapshot: unknown): Promise<void>;
  remove(): Promise<void>;
}

export const IDB_KEY = 'queryState';
const FILE = { baseDir: 'document', folder: 'cache', fileName: 'state' } as const;

/** `<Documents>/Tolvek/cache/json/state` through the host. */
export const fileSnapshotStore: SnapshotStore = {
  async read() {
    return (await fs.getJson(FILE)) ?? undefined;
  },
  async write(snapshot) {
    await fs.saveAsJson({ ...FILE, data: snapshot });
  },
  async remove() {
    await fs.removeJson(FILE);
  },
};

/** The default idb-keyval store of the browser, as JSON text. */
export const idbSnapshotStore: SnapshotStore = {
  async read() {
    const text = await get<string>(IDB_KEY);
    if (text === undefined) return undefined;
    try {
      return JSON.parse(text);
    } catch {
      await del(IDB_KEY);
      return undefined;
    }
  },
  async write(snapshot) {
    await set(IDB_KEY, JSON.stringify(snapshot));
  },
  async remove() {
    await del(IDB_KEY);
  },
};

export function pageSnapshotStore(): SnapshotStore {
  return hostIsRunning() ? fileSnapshotStore : idbSnapshotStore;
}
