import { DOCS, DOWNLOADS, installFakeHost, sentNames, type FakeHost } from '../../../../tests/unit/fake-host';
import { cacheExcess, evict, parseLimit, type CacheIndexEntry } from './lib/eviction';
import { checkCacheSize, resetFsState, scheduleSizeCheck, SIZE_CHECK_DELAY } from './lib/fs';
import { appService } from '@/entities/app';
import { viewerStore } from '@/entities/viewer';
import { cacheFileName, fs, plainFileName } from '.';
import { configureFs } from './lib/deps';

configureFs({ accessToken: () => viewerStore.getState().tokens.value?.access_token, apiBase: () => appService.getUrls().backBaseURL });

const MiB = 1048576;
const CACHE = `${DOCS}/Tolvek/cache`;
const INDEX = `${CACHE}/indexing`;
const signIn = () => viewerStore.getState().tokens.set({ access_token: 'A1', refresh_token: 'R1' });

/** The host's download service: sends the chunks as progress events, then writes the file. */
function serveDownload(fake: FakeHost, chunks: number[], total: number, fail?: string) {
  fake.handlers['plugin:upload|download'] = async (m) => {
    for (const progress of chunks) fake.emit('download://progress', { id: m.id, progress, total }, 'main');
    if (fail) {
      fake.files.set(m.filePath, 'partial'); // a service that leaves half a file
      throw new Error(fail);
    }
    fake.files.set(m.filePath, 'x'.repeat(chunks.reduce((a, b) => a + b, 0)));
    return null;
  };
}

describe('file names', () => {
  it.each([
    ['photo.jpg', 'photo.jpg'],
    ['a/b\\c:d.txt', 'abcd.txt'],
    ['../../etc/passwd', '....etcpasswd'],
    ['a\u0000b.txt', 'ab.txt'],
    ['line\nbreak\t\u001f\u007f.pdf', 'linebreak.pdf'],
    ['\u0000', null],
    ['.\u0001.', null],
    ['/', null],
    ['.', null],
    ['..', null],
    ['', null],
  ])('%j is stored as %j', (given, plain) => expect(plainFileName(given)).toBe(plain));

  it('a cached copy is named after its address and its name', () => {
    expect(cacheFileName('/storage/chat/12/a1b2.jpg', 'photo.jpg')).toBe('storagechat12a1b2.jpgphoto.jpg');
  });
});

describe('downloads through the host', () => {
  let fake: FakeHost;
  beforeEach(() => {
    resetFsState();
    fake = installFakeHost();
    signIn();
  });
  afterEach(() => {
    fake.uninstall();
    localStorage.clear();
  });

  it.each([
    ['a known length', [100, 100, 50], 250, [40, 80, 100, 100]],
    ['no announced length', [100, 100, 50], 0, [100]],
  ])('reports progress with %s', async (_n, chunks, total, expected) => {
    serveDownload(fake, chunks, total);
    const seen: number[] = [];
    const ok = await fs.downLoadAndSave({ url: '/storage/doc.pdf', fileName: 'doc.pdf', baseDir: 'download', progressCallback: (p) => seen.push(p) });
    expect(ok).toBe(true);
    expect(seen).toEqual(expected);
    const call = fake.sent.find((m) => m.cmd === 'plugin:upload|download')!;
    expect(call).toMatchObject({
      url: appService.getUrls().backBaseURL + '/storage/doc.pdf',
      filePath: `${DOWNLOADS}/Tolvek/doc.pdf`,
      headers: { Authorization: 'Bearer A1' },
    });
    expect(Number.isInteger(call.id)).toBe(true);
  });

  it('saves a name with separators directly inside the folder', async () => {
    serveDownload(fake, [3], 3);
    await fs.downLoadAndSave({ url: '/f', fileName: 'a/b:c\\d.txt', baseDir: 'download' });
    expect(fake.files.has(`${DOWNLOADS}/Tolvek/abcd.txt`)).toBe(true);
  });

  it('an existing file reports 100 at once and is not downloaded again', async () => {
    fake.files.set(`${DOWNLOADS}/Tolvek/doc.pdf`, 'mine');
    fake.dirs.add(`${DOWNLOADS}/Tolvek`);
    const seen: number[] = [];
    await fs.downLoadAndSave({ url: '/doc.pdf', fileName: 'doc.pdf', baseDir: 'download', progressCallback: (p) => seen.push(p) });
    expect(seen).toEqual([100]);
    expect(fake.files.get(`${DOWNLOADS}/Tolvek/doc.pdf`)).toBe('mine');
    expect(sentNames(fake)).not.toContain('plugin:upload|download');
  });

  it('a failed download reports no 100, leaves no file, no index entry, and is never shown from disk', async () => {
    serveDownload(fake, [10], 100, 'connection reset');
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const seen: number[] = [];
    const opts = { url: '/v.mp4', fileName: 'v.mp4', baseDir: 'document', folder: 'cache', fileType: 'video' } as const;
    expect(await fs.downLoadAndSave({ ...opts, progressCallback: (p) => seen.push(p) })).toBe(false);
    expect(seen).toEqual([10]);
    expect(fake.files.has(`${CACHE}/video/v.mp4`)).toBe(false);
    expect(fake.files.has(INDEX)).toBe(false);
    expect(await fs.getFileUrl(opts)).toBeNull();
  });

  it('two views of one file in the same moment share one download; the file is hidden until complete', async () => {
    let finish!: () => void;
    fake.handlers['plugin:upload|download'] = (m) =>
      new Promise((resolve) => {
        finish = () => {
          fake.files.set(m.filePath, 'x');
          resolve(null);
        };
      });
    const opts = { url: '/a.mp3', fileName: 'a.mp3', baseDir: 'document', folder: 'cache', fileType: 'audio' } as const;
    const first: number[] = [];
    const second: number[] = [];
    // both start before either has reached the host
    const both = [first, second].map((seen) => fs.downLoadAndSave({ ...opts, progressCallback: (p) => seen.push(p) }));
    await vi.waitFor(() => expect(finish).toBeTypeOf('function'));
    expect(await fs.getFileUrl(opts)).toBeNull();
    finish();
    expect(await Promise.all(both)).toEqual([true, true]);
    expect(sentNames(fake).filter((n) => n === 'plugin:upload|download')).toHaveLength(1);
    expect([first, second]).toEqual([[100], [100]]);
    expect(await fs.getFileUrl(opts)).toBe(`tolvek-file://localhost/${encodeURIComponent(`${CACHE}/audio/a.mp3`)}`);
  });

  it('a twin of a failed download reports the failure and a later view finds nothing half-written', async () => {
    serveDownload(fake, [10], 100, 'connection reset');
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const opts = { url: '/b.mp3', fileName: 'b.mp3', baseDir: 'document', folder: 'cache', fileType: 'audio' } as const;
    const both = await Promise.all([fs.downLoadAndSave(opts), fs.downLoadAndSave(opts)]);
    expect(both).toEqual([false, false]);
    expect(sentNames(fake).filter((n) => n === 'plugin:upload|download')).toHaveLength(1);
    // the next view downloads afresh and keeps its file
    serveDownload(fake, [5], 5);
    expect(await fs.downLoadAndSave(opts)).toBe(true);
    expect(fake.files.has(`${CACHE}/audio/b.mp3`)).toBe(true);
  });

  it.each([
    ['a path under the API base', '/storage/x.pdf', true],
    ['an absolute address on the API origin', `${new URL(appService.getUrls().backBaseURL).origin}/storage/y.pdf`, true],
    ['another origin', 'https://elsewhere.example/x.pdf', false],
    ['a scheme-relative address elsewhere', '//elsewhere.example/x.pdf', false],
  ])('%s carries the bearer token only to the backend', async (_n, url, bearer) => {
    serveDownload(fake, [1], 1);
    await fs.downLoadAndSave({ url, fileName: `f${url.length}.pdf`, baseDir: 'download' });
    const call = fake.sent.find((m) => m.cmd === 'plugin:upload|download')!;
    const base = appService.getUrls().backBaseURL;
    expect(call.url).toBe(url.startsWith('/') && !url.startsWith('//') ? base + url : new URL(url, base).href);
    expect(call.headers).toEqual(bearer ? { Authorization: 'Bearer A1' } : {});
  });

  it('without an access token nothing is downloaded', async () => {
    viewerStore.getState().tokens.clear();
    const seen: number[] = [];
    await fs.downLoadAndSave({ url: '/f', fileName: 'f', baseDir: 'download', progressCallback: (p) => seen.push(p) });
    expect(seen).toEqual([]);
    expect(sentNames(fake)).not.toContain('plugin:upload|download');
  });

  it.each([['tolvek-file://localhost/%2Fx'], ['blob:tolvek://localhost/1']])('%s is never downloaded', async (url) => {
    expect(await fs.downLoadAndSave({ url, fileName: 'f', baseDir: 'download' })).toBeNull();
    expect(fake.sent).toEqual([]);
  });

  it('a cache download appends its size in MiB (rounded up), path and time to the index', async () => {
    fake.handlers['plugin:upload|download'] = (m) => (fake.files.set(m.filePath, 1), null);
    fake.handlers['plugin:file-meta|metadata'] = () => ({ size: 7 * MiB + 1 });
    fake.files.set(INDEX, JSON.stringify([{ size: 1, fullPath: '/old', date: 1 }]));
    await fs.downLoadAndSave({ url: '/p.jpg', fileName: 'p.jpg', baseDir: 'document', folder: 'cache', fileType: 'img' });
    const index = JSON.parse(fake.files.get(INDEX) as string);
    expect(index).toHaveLength(2);
    expect(index[1]).toMatchObject({ size: 8, fullPath: `${CACHE}/img/p.jpg` });
    expect(Math.abs(index[1].date - Date.now() / 1000)).toBeLessThan(5);
  });

  it('an index that is not a JSON array is left as it is', async () => {
    fake.handlers['plugin:upload|download'] = (m) => (fake.files.set(m.filePath, 1), null);
    fake.files.set(INDEX, '{"broken"');
    await fs.downLoadAndSave({ url: '/p.jpg', fileName: 'p.jpg', baseDir: 'document', folder: 'cache', fileType: 'img' });
    expect(fake.files.get(INDEX)).toBe('{"broken"');
  });

  it('every operation gives null outside the host', async () => {
    fake.uninstall();
    const base = { baseDir: 'document', folder: 'cache', fileName: 'state' } as const;
    expect(
      await Promise.all([
        fs.downLoadAndSave({ ...base, url: '/x' }),
        fs.getFileUrl(base),
        fs.getMetadata(base),
        fs.remove(base),
        fs.saveAsJson({ ...base, data: {} }),
        fs.getJson(base),
      ]),
    ).toEqual([null, null, null, null, null, null]);
  });

  it('json files round-trip under the "json" folder; a broken file gives null', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const base = { baseDir: 'document', folder: 'cache', fileName: 'state' } as const;
    expect(await fs.getJson(base)).toBeNull();
    expect(await fs.saveAsJson({ ...base, data: { a: [1] } })).toBe('');
    expect(fake.files.get(`${CACHE}/json/state`)).toBe('{"a":[1]}');
    expect(await fs.getJson(base)).toEqual({ a: [1] });
    fake.files.set(`${CACHE}/json/state`, '{"a":');
    expect(await fs.getJson(base)).toBeNull();
  });

  it('metadata sums the folder; remove empties it', async () => {
    fake.dirs.add(`${CACHE}/img`);
    fake.files.set(`${CACHE}/img/a`, 'abc');
    fake.files.set(`${CACHE}/img/b`, 'de');
    const opts = { baseDir: 'document', folder: 'cache', fileType: 'img' } as const;
    expect(await fs.getMetadata(opts)).toEqual({ size: 5 });
    await fs.remove(opts);
    expect(await fs.getMetadata(opts)).toBeNull();
    expect(fake.files.size).toBe(0);
  });
});

describe('eviction', () => {
  const entries = (sizes: number[]): CacheIndexEntry[] => sizes.map((size, i) => ({ size, fullPath: `/c/${i}`, date: 100 + i }));

  it.each([
    ['30, 50, 40 with 100 to free', [30, 50, 40], 100, 3],
    ['60, 50, 70 with 100 to free', [60, 50, 70], 100, 2],
    ['one of 150 with 100 to free', [150], 100, 1],
    ['nothing to free', [10, 10], 0, 0],
  ])('%s deletes the oldest %#', async (_n, sizes, excess, deleted) => {
    const removed: string[] = [];
    const left = await evict(entries(sizes), excess, { exists: async () => true, remove: async (p) => removed.push(p) });
    expect(removed).toEqual(entries(sizes).slice(0, deleted).map((e) => e.fullPath));
    expect(left).toEqual(entries(sizes).slice(deleted));
  });

  it('goes oldest first by date, and a missing file frees nothing', async () => {
    const list: CacheIndexEntry[] = [
      { size: 40, fullPath: '/new', date: 300 },
      { size: 90, fullPath: '/gone', date: 100 },
      { size: 40, fullPath: '/old', date: 200 },
    ];
    const removed: string[] = [];
    const left = await evict(list, 50, { exists: async (p) => p !== '/gone', remove: async (p) => removed.push(p) });
    expect(removed).toEqual(['/old', '/new']);
    expect(left).toEqual([]);
  });

  it.each([
    [null, 0],
    ['', 0],
    ['0', 0],
    ['abc', 0],
    ['5', 5],
    ['20', 20],
  ])('the limit %j reads as %d GB', (stored, gb) => expect(parseLimit(stored)).toBe(gb));

  it('counts the folder in MiB rounded to the nearest, 1 GB being 1000 MiB', () => {
    expect(cacheExcess(1100 * MiB, 1)).toBe(100);
    expect(cacheExcess(1000.4 * MiB, 1)).toBe(0);
    expect(cacheExcess(1000.5 * MiB, 1)).toBe(1);
  });

  describe('against the cache folder', () => {
    let fake: FakeHost;
    beforeEach(() => {
      fake = installFakeHost();
      vi.spyOn(console, 'log').mockImplementation(() => {});
      fake.files.set(`${CACHE}/video/a`, 700 * MiB);
      fake.files.set(`${CACHE}/video/b`, 300 * MiB);
      fake.files.set(`${CACHE}/video/c`, 100 * MiB);
      fake.files.set(
        INDEX,
        JSON.stringify([
          { size: 300, fullPath: `${CACHE}/video/b`, date: 2 },
          { size: 700, fullPath: `${CACHE}/video/a`, date: 1 },
          { size: 100, fullPath: `${CACHE}/video/c`, date: 3 },
        ]),
      );
    });
    afterEach(() => {
      fake.uninstall();
      localStorage.clear();
      vi.useRealTimers();
    });

    it.each([
      ['absent', null, 3],
      ['0', '0', 3],
      ['1', '1', 2],
    ])('with the limit %s keeps %d files', async (_n, limit, kept) => {
      // the index itself counts too: 1100 MiB plus a few bytes
      if (limit !== null) localStorage.setItem('max_cache_size', limit);
      await checkCacheSize();
      const videos = [...fake.files.keys()].filter((f) => f.includes('/video/'));
      expect(videos).toHaveLength(kept);
      if (kept === 2) {
        expect(videos).not.toContain(`${CACHE}/video/a`);
        expect(JSON.parse(fake.files.get(INDEX) as string).map((e: CacheIndexEntry) => e.date)).toEqual([2, 3]);
      }
    });

    it('runs once, 2000 ms after the last cache download', async () => {
      vi.useFakeTimers();
      localStorage.setItem('max_cache_size', '1');
      scheduleSizeCheck();
      vi.advanceTimersByTime(1500);
      scheduleSizeCheck();
      vi.advanceTimersByTime(SIZE_CHECK_DELAY - 1);
      expect(sentNames(fake)).not.toContain('get_folder_size');
      vi.advanceTimersByTime(1);
      vi.useRealTimers();
      await vi.waitFor(() => expect(fake.files.has(`${CACHE}/video/a`)).toBe(false));
      expect(sentNames(fake).filter((n) => n === 'get_folder_size')).toHaveLength(1);
    });
  });
});
