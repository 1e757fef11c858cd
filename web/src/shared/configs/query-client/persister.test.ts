import { QueryClient, QueryObserver } from '@tanstack/react-query';
import { persistQueryClientRestore, persistQueryClientSave, type PersistedClient } from '@tanstack/react-query-persist-client';
import { DOCS, installFakeHost } from '../../../../tests/unit/fake-host';
import { createPersister, createQueryClient, dropQueryCache, fileSnapshotStore, flushWhenHidden, keepQuery, type SnapshotStore } from '.';
import type { Idle, IdleDeadline } from './persister';
import { resetFsState } from '@/shared/hooks/use-fs/lib/fs';

const HOUR = 3600000;

interface Memory {
  value: unknown;
  writes: PersistedClient[];
  removed: number;
  store: SnapshotStore;
}

function memoryStore(initial?: unknown) {
  const s: Memory = {
    value: initial as unknown,
    writes: [] as PersistedClient[],
    removed: 0,
    store: {
      read: async () => s.value,
      write: async (text: string) => {
        const v = JSON.parse(text);
        s.writes.push(v as PersistedClient);
        s.value = v;
      },
      remove: async () => {
        s.removed++;
        s.value = undefined;
      },
    } as SnapshotStore,
  };
  return s;
}

const entry = (key: unknown[], data: unknown) => ({
  queryKey: key,
  queryHash: JSON.stringify(key),
  state: { data, dataUpdateCount: 1, dataUpdatedAt: 1, error: null, errorUpdateCount: 0, errorUpdatedAt: 0, fetchFailureCount: 0, fetchFailureReason: null, fetchMeta: null, isInvalidated: false, status: 'success', fetchStatus: 'idle' },
});
const snapshot = (ageMs: number, queries = [entry(['get-viewer'], { status: 200, data: { data: { id: 1 } } })], extra = {}) => ({
  timestamp: Date.now() - ageMs,
  buster: '',
  clientState: { queries, mutations: [] },
  ...extra,
});

describe('saving the query cache', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('writes once, 1000 ms after the last of two changes 500 ms apart, the newer snapshot', async () => {
    const client = createQueryClient();
    const mem = memoryStore();
    const persister = createPersister(client, mem.store);
    client.setQueryData(['get-chat', 1], { v: 1 });
    await persistQueryClientSave({ queryClient: client, persister });
    vi.advanceTimersByTime(500);
    client.setQueryData(['get-chat', 1], { v: 2 });
    await persistQueryClientSave({ queryClient: client, persister });
    vi.advanceTimersByTime(999);
    expect(mem.writes).toHaveLength(0);
    vi.advanceTimersByTime(1);
    await vi.runAllTimersAsync();
    expect(mem.writes).toHaveLength(1);
    expect(mem.writes[0].clientState.queries.map((q) => q.state.data)).toEqual([{ v: 2 }]);
    expect(mem.writes[0].buster).toBe('');
  });

  it('leaves out unsuccessful entries and every key that mentions "files"', async () => {
    const client = createQueryClient();
    const mem = memoryStore();
    const persister = createPersister(client, mem.store);
    client.setQueryData(['get-viewer'], { ok: 1 });
    client.setQueryData(['get-files', '/storage/a.jpg'], new ArrayBuffer(4));
    client.setQueryData(['get-chat-files', 3, 'img'], { ok: 1 });
    client.setQueryData(['get-messages', 5], { ok: 1 });
    client.setQueryData(['search-messages', 5, 'profiles'], { ok: 1 }); // the text alone decides
    void client.fetchQuery({ queryKey: ['get-chats', 'all'], queryFn: () => new Promise(() => {}) }); // stays loading
    await client.fetchQuery({ queryKey: ['get-chat', 9], queryFn: () => Promise.reject(new Error('500')) }).catch(() => {});
    // the library's own filter is bypassed: the persister must still keep only what belongs there
    await persistQueryClientSave({ queryClient: client, persister, dehydrateOptions: { shouldDehydrateQuery: () => true } });
    await vi.runAllTimersAsync();
    expect(mem.writes[0].clientState.queries.map((q) => q.queryKey)).toEqual([['get-viewer'], ['get-messages', 5]]);
  });

  it('keepQuery is the filter the page uses when it dehydrates', () => {
    expect(keepQuery({ queryHash: '["get-viewer"]', state: { status: 'success' } } as any)).toBe(true);
    expect(keepQuery({ queryHash: '["get-viewer"]', state: { status: 'error' } } as any)).toBe(false);
    // a failed refetch still holds the data fetched before it
    expect(keepQuery({ queryHash: '["get-viewer"]', state: { status: 'error', data: { ok: 1 } } } as any)).toBe(true);
    expect(keepQuery({ queryHash: '["get-files","/x"]', state: { status: 'error', data: { ok: 1 } } } as any)).toBe(false);
    expect(keepQuery({ queryHash: '["get-files","/x"]', state: { status: 'success' } } as any)).toBe(false);
  });
});

describe('the snapshot text', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  type Page = { data: { data: { id: number; text: string }[] } };
  const page = (...ids: number[]): Page => ({ data: { data: ids.map((id) => ({ id, text: `m${id}` })) } });
  const key = ['get-messages', 4];

  it('is the whole cache as JSON, and a page met before is not serialised again', async () => {
    const client = createQueryClient();
    const mem = memoryStore();
    const persister = createPersister(client, mem.store);
    const save = async () => {
      await persistQueryClientSave({ queryClient: client, persister });
      await vi.advanceTimersByTimeAsync(1000);
    };
    const newest = page(3, 2);
    const older = page(1);
    client.setQueryData(['get-viewer'], { id: 7, name: 'Иван "И"' });
    client.setQueryData(key, { pages: [newest], pageParams: [1] });
    await save();

    const stringify = vi.spyOn(JSON, 'stringify');
    const edited = { data: { data: [{ id: 3, text: 'changed' }, newest.data.data[1]] } };
    const steps: [string, () => void, Page[]][] = [
      ['a page appended', () => client.setQueryData(key, { pages: [newest, older], pageParams: [1, 2] }), [newest, older]],
      ['a page given a new version', () => client.setQueryData(key, { pages: [edited, older], pageParams: [1, 2] }), [edited, older]],
      ['a page dropped', () => client.setQueryData(key, { pages: [older], pageParams: [2] }), [older]],
    ];
    const known = new Set<Page>([newest]);
    for (const [, change, pages] of steps) {
      stringify.mockClear();
      change();
      await save();
      const written = mem.writes.at(-1)!.clientState.queries;
      expect(written.find((q) => q.queryHash === JSON.stringify(key))!.state.data).toEqual({ pages, pageParams: pages.map((p) => (p === older ? 2 : 1)) });
      expect(written.find((q) => q.queryKey[0] === 'get-viewer')!.state.data).toEqual({ id: 7, name: 'Иван "И"' });
      expect(stringify.mock.calls.filter(([v]) => known.has(v as Page))).toEqual([]);
      pages.forEach((p) => known.add(p));
    }
    stringify.mockRestore();
    expect(mem.writes).toHaveLength(4);
  });

  it('a change still waiting for its write is written at once when the page is hidden or left, and once', async () => {
    const client = createQueryClient();
    const mem = memoryStore();
    const persister = createPersister(client, mem.store);
    const unlisten = flushWhenHidden(persister);
    const hidden = vi.spyOn(document, 'visibilityState', 'get');
    for (const leave of [
      () => window.dispatchEvent(new Event('pagehide')),
      () => {
        hidden.mockReturnValue('hidden');
        document.dispatchEvent(new Event('visibilitychange'));
      },
    ]) {
      const before = mem.writes.length;
      client.setQueryData(['get-chat', 1], { v: before });
      await persistQueryClientSave({ queryClient: client, persister });
      leave();
      await vi.advanceTimersByTimeAsync(0);
      expect(mem.writes.length).toBe(before + 1);
      expect(mem.writes.at(-1)!.clientState.queries[0].state.data).toEqual({ v: before });
      // the timer that was waiting writes nothing more, and nothing waits when the page is left again
      await vi.advanceTimersByTimeAsync(2000);
      window.dispatchEvent(new Event('pagehide'));
      await vi.advanceTimersByTimeAsync(0);
      expect(mem.writes.length).toBe(before + 1);
    }
    // a page that comes back into view writes nothing of its own accord
    hidden.mockReturnValue('visible');
    client.setQueryData(['get-chat', 1], { v: 'late' });
    await persistQueryClientSave({ queryClient: client, persister });
    document.dispatchEvent(new Event('visibilitychange'));
    await vi.advanceTimersByTimeAsync(0);
    expect(mem.writes).toHaveLength(2);
    hidden.mockRestore();
    unlisten();
  });
});

describe('writing without holding up the user', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  // idle slices run when the test says; a slice lets `values` new values be serialised, then runs out
  function manualIdle() {
    const queue: ((d: IdleDeadline) => void)[] = [];
    const idle: Idle = { request: (cb) => queue.push(cb), cancel: () => {} };
    const run = (values: number, didTimeout = false) => {
      const cb = queue.shift();
      if (!cb) return false;
      let asked = 0;
      cb({ timeRemaining: () => (++asked < values ? 10 : 0), didTimeout });
      return true;
    };
    return { idle, run, waiting: () => queue.length };
  }
  const pages = (n: number) => ({ pages: Array.from({ length: n }, (_, i) => ({ data: { data: [{ id: i, text: `сообщение ${i}` }] } })), pageParams: Array.from({ length: n }, (_, i) => i) });

  it('serialises new pages in the idle slices it is given and writes once all are ready', async () => {
    const client = createQueryClient();
    const mem = memoryStore();
    const { idle, run, waiting } = manualIdle();
    const persister = createPersister(client, mem.store, undefined, { idle, sinceInput: () => Infinity });
    const key = ['get-messages', 4];
    client.setQueryData(key, pages(20));
    await persistQueryClientSave({ queryClient: client, persister });
    await vi.advanceTimersByTimeAsync(1000);
    const stringify = vi.spyOn(JSON, 'stringify');
    const pageTexts = () => stringify.mock.calls.filter(([v]) => (v as { data?: unknown })?.data !== undefined && !('state' in (v as object))).length;
    let slices = 0;
    for (; mem.writes.length === 0 && run(3); slices++) {
      await vi.advanceTimersByTimeAsync(0);
      // three pages a slice, and the text is joined only once all twenty have theirs
      if (mem.writes.length === 0) expect(pageTexts()).toBe(3 * (slices + 1));
    }
    expect(slices).toBe(7);
    expect(pageTexts()).toBe(20);
    stringify.mockRestore();
    expect(mem.writes).toHaveLength(1);
    expect(mem.writes[0].clientState.queries.find((q) => q.queryHash === JSON.stringify(key))!.state.data).toEqual(pages(20));
    expect(waiting()).toBe(0);

    // a page added later costs one slice of one page
    client.setQueryData(key, { pages: [...(client.getQueryData(key) as ReturnType<typeof pages>).pages, { data: { data: [] } }], pageParams: [...Array(21).keys()] });
    await persistQueryClientSave({ queryClient: client, persister });
    await vi.advanceTimersByTimeAsync(1000);
    run(1);
    await vi.advanceTimersByTimeAsync(0);
    expect(mem.writes).toHaveLength(2);
  });

  it('a slice that timed out serialises everything left', async () => {
    const client = createQueryClient();
    const mem = memoryStore();
    const { idle, run } = manualIdle();
    const persister = createPersister(client, mem.store, undefined, { idle, sinceInput: () => Infinity });
    client.setQueryData(['get-messages', 4], pages(50));
    await persistQueryClientSave({ queryClient: client, persister });
    await vi.advanceTimersByTimeAsync(1000);
    run(0, true);
    await vi.advanceTimersByTimeAsync(0);
    expect(mem.writes).toHaveLength(1);
  });

  it('waits for a pause of a second in the input, but not past 30 s after it fell due', async () => {
    const client = createQueryClient();
    const mem = memoryStore();
    let lastInput = 0;
    const persister = createPersister(client, mem.store, undefined, { sinceInput: () => Date.now() - lastInput });
    client.setQueryData(['get-chat', 1], { v: 1 });
    await persistQueryClientSave({ queryClient: client, persister });
    // the user scrolls on, one wheel step every 100 ms, then stops
    const wheel = setInterval(() => (lastInput = Date.now()), 100);
    await vi.advanceTimersByTimeAsync(5000);
    expect(mem.writes).toHaveLength(0);
    clearInterval(wheel);
    await vi.advanceTimersByTimeAsync(999);
    expect(mem.writes).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(100);
    expect(mem.writes).toHaveLength(1);

    // one who never stops still gets a write 30 s after it fell due, with the newest snapshot
    client.setQueryData(['get-chat', 1], { v: 2 });
    await persistQueryClientSave({ queryClient: client, persister });
    const typing = setInterval(() => (lastInput = Date.now()), 200);
    await vi.advanceTimersByTimeAsync(1000 + 29000);
    expect(mem.writes).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1000);
    expect(mem.writes).toHaveLength(2);
    expect(mem.writes[1].clientState.queries[0].state.data).toEqual({ v: 2 });
    clearInterval(typing);

    // a flush when the page is hidden does not wait for the pause
    client.setQueryData(['get-chat', 1], { v: 3 });
    await persistQueryClientSave({ queryClient: client, persister });
    lastInput = Date.now();
    persister.flush();
    await vi.advanceTimersByTimeAsync(0);
    expect(mem.writes).toHaveLength(3);
  });
});

describe('restoring the query cache', () => {
  afterEach(() => vi.useRealTimers());

  it.each([
    ['23 hours old', snapshot(23 * HOUR), true],
    ['25 hours old', snapshot(25 * HOUR), false],
    ['without timestamp', { ...snapshot(0), timestamp: undefined }, false],
    ['with another buster', snapshot(0, undefined, { buster: 'v2' }), false],
    ['not an object', 'garbage', false],
    ['without clientState', { timestamp: Date.now(), buster: '' }, false],
    ['with a broken entry', snapshot(0, [{ queryKey: 'x' } as any]), false],
  ])('a snapshot %s is restored: %s', async (_n, stored, restored) => {
    const client = createQueryClient();
    const mem = memoryStore(stored);
    await persistQueryClientRestore({ queryClient: client, persister: createPersister(client, mem.store) });
    expect(client.getQueryData(['get-viewer'])).toEqual(restored ? { status: 200, data: { data: { id: 1 } } } : undefined);
    expect(mem.removed).toBe(restored ? 0 : 1);
  });

  it('1000 ms after a restore its entries and their sub-keys are stale and those in use fetched again', async () => {
    vi.useFakeTimers();
    const client = createQueryClient();
    const mem = memoryStore(snapshot(HOUR, [entry(['get-chats'], { old: true })]));
    await persistQueryClientRestore({ queryClient: client, persister: createPersister(client, mem.store) });
    client.setQueryData(['get-chats', 'all'], { old: true });
    const fetch = vi.fn(async () => ({ fresh: true }));
    const observer = new QueryObserver(client, { queryKey: ['get-chats'], queryFn: fetch, staleTime: Infinity });
    const stop = observer.subscribe(() => {});
    expect(fetch).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(999);
    expect(client.getQueryState(['get-chats', 'all'])!.isInvalidated).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(client.getQueryState(['get-chats', 'all'])!.isInvalidated).toBe(true);
    expect(fetch).toHaveBeenCalledTimes(1);
    stop();
  });

  it('an offline start keeps every restored entry: refetches that fail leave the last good data in the next snapshot, twice over', async () => {
    vi.useFakeTimers();
    const keys = [['get-viewer'], ['get-chats', 'all'], ['get-chats', 'personal'], ['get-total-pending-messages']];
    const data = (key: unknown[]) => ({ status: 200, data: { data: key.join('/') } });
    let stored: unknown = snapshot(HOUR, keys.map((key) => entry(key, data(key))));
    // two starts in a row without the server
    for (let start = 1; start <= 2; start++) {
      const client = createQueryClient();
      const mem = memoryStore(stored);
      const persister = createPersister(client, mem.store);
      await persistQueryClientRestore({ queryClient: client, persister });
      const offline = Object.assign(new Error('Network Error'), { config: { headers: { Authorization: 'Bearer secret' } } });
      const stops = keys.map((queryKey) =>
        new QueryObserver(client, { queryKey, queryFn: () => Promise.reject(offline), staleTime: Infinity }).subscribe(() => {}),
      );
      await vi.advanceTimersByTimeAsync(1000); // the refetch after the restore fails
      expect(keys.map((key) => client.getQueryState(key)!.status)).toEqual(keys.map(() => 'error'));
      await persistQueryClientSave({ queryClient: client, persister, dehydrateOptions: { shouldDehydrateQuery: keepQuery } });
      await vi.runAllTimersAsync();
      const written = mem.writes.at(-1)!;
      expect(written.clientState.queries.map((q) => [q.queryKey, q.state.data, q.state.status]), `start ${start}`).toEqual(
        keys.map((key) => [key, data(key), 'success']),
      );
      expect(JSON.stringify(written)).not.toContain('secret');
      stops.forEach((stop) => stop());
      stored = mem.value;
    }
    // the third start, online, shows the cached data first and then the fresh answer
    const client = createQueryClient();
    await persistQueryClientRestore({ queryClient: client, persister: createPersister(client, memoryStore(stored).store) });
    expect(client.getQueryData(['get-chats', 'all'])).toEqual(data(['get-chats', 'all']));
    const stop = new QueryObserver(client, { queryKey: ['get-chats', 'all'], queryFn: async () => ({ fresh: 1 }), staleTime: Infinity }).subscribe(() => {});
    await vi.advanceTimersByTimeAsync(1000);
    expect(client.getQueryData(['get-chats', 'all'])).toEqual({ fresh: 1 });
    stop();
  });

  it('a read started before the first render is what the restore uses, once; a later restore reads anew', async () => {
    const client = createQueryClient();
    const mem = memoryStore(snapshot(HOUR));
    const read = vi.spyOn(mem.store, 'read');
    const persister = createPersister(client, mem.store);
    persister.prefetch();
    persister.prefetch();
    expect(read).toHaveBeenCalledTimes(1);
    await persistQueryClientRestore({ queryClient: client, persister });
    expect([read.mock.calls.length, client.getQueryData(['get-viewer'])]).toEqual([1, { status: 200, data: { data: { id: 1 } } }]);
    // what was stored since must not be answered by the first read
    mem.value = snapshot(HOUR, [entry(['get-viewer'], 'newer')]);
    const again = createQueryClient();
    await persistQueryClientRestore({ queryClient: again, persister });
    expect([read.mock.calls.length, again.getQueryData(['get-viewer'])]).toEqual([2, 'newer']);
  });

  it('an early read that fails restores nothing and the page goes on', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const client = createQueryClient();
    const persister = createPersister(client, { read: () => Promise.reject(new Error('disk')), write: async () => {}, remove: async () => {} });
    persister.prefetch();
    await persistQueryClientRestore({ queryClient: client, persister });
    expect(client.getQueryCache().getAll()).toEqual([]);
  });

  it('nothing stored restores nothing and schedules nothing', async () => {
    vi.useFakeTimers();
    const client = new QueryClient();
    const spy = vi.spyOn(client, 'invalidateQueries');
    await persistQueryClientRestore({ queryClient: client, persister: createPersister(client, memoryStore().store) });
    await vi.advanceTimersByTimeAsync(2000);
    expect(spy).not.toHaveBeenCalled();
  });
});

describe('the snapshot file inside the host', () => {
  it('is written under Documents, read back, and deleted with the cache', async () => {
    const fake = installFakeHost();
    const path = `${DOCS}/Tolvek/cache/json/state`;
    const snap = snapshot(0);
    await fileSnapshotStore.write(JSON.stringify(snap));
    expect(JSON.parse(fake.files.get(path) as string)).toEqual(snap);
    expect(fake.sent.find((m) => m.cmd === 'write_data_to_file')).toMatchObject({ path, data: JSON.stringify(snap) });
    expect(await fileSnapshotStore.read()).toEqual(snap);

    const client = createQueryClient();
    client.setQueryData(['get-viewer'], 1);
    await dropQueryCache(client);
    expect(fake.files.has(path)).toBe(false);
    expect(client.getQueryCache().getAll()).toEqual([]);
    fake.uninstall();
  });

  it('is read in four trips to the host, the folders asked once per page; a missing file is no error', async () => {
    resetFsState();
    const fake = installFakeHost();
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    error.mockClear();
    const snap = snapshot(0);
    fake.dirs.add(`${DOCS}/Tolvek/cache/json`);
    fake.files.set(`${DOCS}/Tolvek/cache/json/state`, JSON.stringify(snap));
    const trips = () => fake.sent.length;
    expect(await fileSnapshotStore.read()).toEqual(snap);
    expect(trips()).toBeLessThanOrEqual(4);
    const before = trips();
    expect(await fileSnapshotStore.read()).toEqual(snap);
    expect(trips() - before).toBeLessThanOrEqual(2);
    fake.files.delete(`${DOCS}/Tolvek/cache/json/state`);
    expect(await fileSnapshotStore.read()).toBeUndefined();
    expect(error).not.toHaveBeenCalled();
    fake.uninstall();
  });

  it('a damaged file counts as nothing stored', async () => {
    const fake = installFakeHost();
    vi.spyOn(console, 'error').mockImplementation(() => {});
    fake.dirs.add(`${DOCS}/Tolvek/cache/json`);
    fake.files.set(`${DOCS}/Tolvek/cache/json/state`, '{"timestamp": 1, "clientSt');
    expect(await fileSnapshotStore.read()).toBeUndefined();
    fake.uninstall();
  });
});

describe('whose snapshot it is', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  const rules = (owner: number | null, canWrite = true) => () => ({ owner: () => owner, canWrite: () => canWrite });

  it.each([
    ['the same viewer', 1, { owner: 1 }, true],
    ['another viewer', 2, { owner: 1 }, false],
    ['no viewer known yet', null, { owner: 1 }, false],
    ['a snapshot that names nobody', 1, {}, false],
  ])('a restore for %s %#', async (_n, viewer, extra, restored) => {
    const client = createQueryClient();
    const mem = memoryStore(snapshot(HOUR, undefined, extra));
    await persistQueryClientRestore({ queryClient: client, persister: createPersister(client, mem.store, rules(viewer)) });
    expect(client.getQueryData(['get-viewer']) !== undefined).toBe(restored);
  });

  it('a window that reads no snapshot (a call window) asks its store for nothing at start and restores nothing', async () => {
    const client = createQueryClient();
    const mem = memoryStore(snapshot(HOUR, undefined, { owner: 1 }));
    const read = vi.spyOn(mem.store, 'read');
    const persister = createPersister(client, mem.store, () => ({ owner: () => 1, canWrite: () => false, canRead: () => false }));
    persister.prefetch();
    await persistQueryClientRestore({ queryClient: client, persister });
    await vi.advanceTimersByTimeAsync(2000);
    expect([read.mock.calls.length, mem.removed, client.getQueryData(['get-viewer'])]).toEqual([0, 0, undefined]);
  });

  it('a write names its viewer, and none happens once the stored tokens are gone or no viewer is known', async () => {
    const client = createQueryClient();
    const mem = memoryStore();
    let tokens = true;
    let viewer: number | null = 7;
    const persister = createPersister(client, mem.store, () => ({ owner: () => viewer, canWrite: () => tokens }));
    client.setQueryData(['get-chat', 1], { v: 1 });
    await persistQueryClientSave({ queryClient: client, persister });
    await vi.advanceTimersByTimeAsync(1000);
    expect(mem.writes.map((w) => (w as { owner?: number }).owner)).toEqual([7]);

    // another window signed out between the change and the write
    client.setQueryData(['get-chat', 1], { v: 2 });
    await persistQueryClientSave({ queryClient: client, persister });
    tokens = false;
    await vi.advanceTimersByTimeAsync(1000);
    viewer = null;
    tokens = true;
    await persistQueryClientSave({ queryClient: client, persister });
    await vi.advanceTimersByTimeAsync(1000);
    expect(mem.writes).toHaveLength(1);
  });

  it('dropping the cache waits for a write under way, so nothing lands after the delete', async () => {
    const client = createQueryClient();
    let land!: () => void;
    const order: string[] = [];
    const store: SnapshotStore = {
      read: async () => undefined,
      write: () => new Promise<void>((r) => (land = () => (order.push('written'), r()))),
      remove: async () => void order.push('removed'),
    };
    const persister = createPersister(client, store, rules(1));
    client.setQueryData(['get-chat', 1], { v: 1 });
    await persistQueryClientSave({ queryClient: client, persister });
    await vi.advanceTimersByTimeAsync(1000);
    const stopping = persister.stop().then(() => persister.removeClient());
    await vi.advanceTimersByTimeAsync(10);
    land();
    await stopping;
    expect(order).toEqual(['written', 'removed']);
  });
});
