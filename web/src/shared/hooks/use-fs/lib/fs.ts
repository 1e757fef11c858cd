import { Commands, Fs, HostEvents, Path, Plugins, hostIsRunning, isLocalFileUrl, localFileUrl, uid } from '@/shared/lib/host';
import { joinUrl } from '@/shared/lib/axios-client/client';
import { accessToken, apiBase } from './deps';
import { cacheExcess, evict, isIndex, parseLimit, type CacheIndexEntry } from './eviction';
import { FileTypes, MIB, plainFileName, type BaseDir, type FileType } from './names';

export interface PathOptions {
  baseDir: BaseDir;
  folder?: string;
  fileType?: FileType;
  fileName?: string;
}

export interface DownloadOptions extends PathOptions {
  url: string;
  fileName: string;
  progressCallback?: (percent: number) => void;
}

export const SIZE_CHECK_DELAY = 2000;
const INDEX_FILE = 'indexing';
const PRODUCT_FOLDER = 'Tolvek';

// The folders do not move while the page lives: asked once, each host round trip spared counts at start.
const roots = new Map<BaseDir, Promise<string>>();
function rootDir(baseDir: BaseDir): Promise<string> {
  let root = roots.get(baseDir);
  if (!root) {
    root = (baseDir === 'download' ? Path.downloadDir() : Path.documentDir()).then((base) => Path.join(base, PRODUCT_FOLDER));
    roots.set(baseDir, root);
    // a failed answer is asked again next time
    root.catch(() => roots.delete(baseDir));
  }
  return root;
}

/** root / folder / fileType / fileName, empty parts left out. */
export async function buildPath({ baseDir, folder, fileType, fileName }: PathOptions): Promise<string> {
  const parts = [await rootDir(baseDir), folder, fileType, fileName].filter((p): p is string => !!p);
  return Path.join(...parts);
}

const cacheDir = () => buildPath({ baseDir: 'document', folder: 'cache' });
const indexPath = () => buildPath({ baseDir: 'document', folder: 'cache', fileName: INDEX_FILE });

async function ensureDir(path: string) {
  if (!(await Fs.exists(path))) await Fs.createDir(path);
}

// Targets being downloaded in this page, with the callbacks waiting for them.
const running = new Map<string, unknown[]>();
const progressHandlers = new Map<number, (chunk: number, total: number) => void>();
let progressListener: Promise<unknown> | null = null;

function listenForProgress() {
  progressListener ??= HostEvents.listenHere<{ id: number; progress: number; total: number }>('download://progress', (e) => {
    const p = e.payload;
    if (p) progressHandlers.get(Number(p.id))?.(Number(p.progress) || 0, Number(p.total) || 0);
  }).catch((err) => {
    progressListener = null;
    throw err;
  });
  return progressListener;
}

// Index edits run one at a time within the page.
let indexQueue: Promise<unknown> = Promise.resolve();
function withIndex<T>(edit: () => Promise<T>): Promise<T> {
  const next = indexQueue.then(edit, edit);
  indexQueue = next.catch(() => {});
  return next;
}

async function readIndex(path: string): Promise<unknown> {
  if (!(await Fs.exists(path))) return undefined;
  try {
    return JSON.parse(await Fs.readTextFile(path));
  } catch {
    return null; // not JSON: left as it is
  }
}

async function appendToIndex(entry: CacheIndexEntry) {
  await withIndex(async () => {
    const path = await indexPath();
    const index = await readIndex(path);
    if (index === undefined) await Fs.writeFile(path, JSON.stringify([entry]));
    else if (isIndex(index)) {
      index.push(entry);
      await Fs.writeFile(path, JSON.stringify(index));
    }
  });
}

export async function checkCacheSize(): Promise<void> {
  const limit = parseLimit(localStorage.getItem('max_cache_size'));
  if (!limit) return;
  let bytes: number;
  try {
    bytes = Number(await Commands.getFolderSize(await cacheDir()));
  } catch {
    return;
  }
  if (!bytes) return;
  const excess = cacheExcess(bytes, limit);
  if (!(excess > 0)) return;
  console.log('clearing old cache');
  await withIndex(async () => {
    const path = await indexPath();
    const index = await readIndex(path);
    if (!isIndex(index)) return;
    const left = await evict(index, excess, { exists: Fs.exists, remove: Fs.removeFile });
    await Fs.writeFile(path, JSON.stringify(left));
  });
}

let sizeCheckTimer: ReturnType<typeof setTimeout> | undefined;
export function scheduleSizeCheck() {
  clearTimeout(sizeCheckTimer);
  sizeCheckTimer = setTimeout(() => {
    checkCacheSize().catch((e) => console.error('cache size check failed', e));
  }, SIZE_CHECK_DELAY);
}

/**
 * Downloads `url` (under the API base) into the target file through the host.
 * Resolves true once the file is complete on disk; a failure leaves no file behind.
 */
export async function downLoadAndSave(options: DownloadOptions): Promise<boolean | null> {
  try {
    return await download(options);
  } catch (e) {
    console.error('download failed', e);
    return false;
  }
}

/** The download address under the API base, and whether the bearer token may travel with it. */
export function downloadAddress(url: string, base: string): { href: string; ownOrigin: boolean } | null {
  try {
    const api = new URL(base);
    const href = new URL(joinUrl(api.href, url));
    return { href: href.href, ownOrigin: href.origin === api.origin };
  } catch {
    return null;
  }
}

const runningKey = ({ baseDir, folder, fileType }: DownloadOptions, fileName: string) =>
  JSON.stringify([baseDir, baseDir === 'download' ? '' : folder ?? '', baseDir === 'download' ? '' : fileType ?? '', fileName]);

// Downloads in flight in this page, by target; a second view of the same file waits for the first.
const inFlight = new Map<string, Promise<boolean | null>>();

function download(options: DownloadOptions): Promise<boolean | null> {
  const { url, progressCallback } = options;
  if (!hostIsRunning() || !url || isLocalFileUrl(url) || url.includes('blob')) return Promise.resolve(null);
  const fileName = plainFileName(options.fileName);
  if (!fileName) return Promise.resolve(null);
  const report = (n: number) => progressCallback?.(n);
  // The mark is set before anything is awaited, so two views never both start the download.
  const key = runningKey(options, fileName);
  const twin = inFlight.get(key);
  if (twin) {
    return twin.then((done) => {
      if (done) report(100);
      return done;
    });
  }
  const job = runDownload(options, fileName, report).finally(() => inFlight.delete(key));
  inFlight.set(key, job);
  return job;
}

async function runDownload(options: DownloadOptions, fileName: string, report: (n: number) => void): Promise<boolean | null> {
  const { url, baseDir, folder, fileType } = options;
  const dir = baseDir === 'download' ? await rootDir('download') : await buildPath({ baseDir, folder, fileType });
  await ensureDir(dir);
  const target = await Path.join(dir, fileName);
  if (await Fs.exists(target)) {
    report(100);
    return true;
  }
  const token = accessToken();
  if (!token) return null;
  const address = downloadAddress(url, apiBase());
  if (!address) return false;

  running.set(target, []);
  const id = uid();
  let received = 0;
  progressHandlers.set(id, (chunk, total) => {
    received += chunk;
    if (total > 0) report(Math.floor((received * 100) / total));
  });
  try {
    await listenForProgress();
    const headers: Record<string, string> = address.ownOrigin ? { Authorization: `Bearer ${token}` } : {};
    await Plugins.download({ id, url: address.href, filePath: target, headers });
  } catch (e) {
    console.error('download failed', e);
    // never leave a partial file where a later view would take it for the whole
    await Fs.removeFile(target).catch(() => {});
    return false;
  } finally {
    progressHandlers.delete(id);
    running.delete(target);
  }
  report(100);

  if (folder === 'cache') {
    try {
      const meta = await Plugins.metadata(target);
      await appendToIndex({ size: Math.ceil(Number(meta.size) / MIB), fullPath: target, date: Math.floor(Date.now() / 1000) });
    } catch (e) {
      console.error('cache index update failed', e);
    }
    scheduleSizeCheck();
  }
  return true;
}

export async function getFileUrl(options: PathOptions): Promise<string | null> {
  if (!hostIsRunning()) return null;
  const fileName = plainFileName(options.fileName);
  if (!fileName) return null;
  const path = await buildPath({ ...options, fileName });
  if (running.has(path)) return null; // still arriving
  return (await Fs.exists(path)) ? localFileUrl(path) : null;
}

export async function getMetadata(options: PathOptions): Promise<{ size: number } | null> {
  if (!hostIsRunning()) return null;
  const path = await buildPath(options);
  if (!(await Fs.exists(path))) return null;
  return { size: Number(await Commands.getFolderSize(path)) };
}

export async function remove(options: PathOptions): Promise<null> {
  if (!hostIsRunning()) return null;
  const path = await buildPath(options);
  if (await Fs.exists(path)) await Fs.removeDir(path);
  return null;
}

/**
 * Empties the media cache: every kind's folder and the index. Cache names come from the server's
 * addresses, so another account's files must not stay behind (the snapshot has its own owner).
 */
export async function clearMediaCache(): Promise<null> {
  if (!hostIsRunning()) return null;
  for (const fileType of [FileTypes.img, FileTypes.video, FileTypes.audio, FileTypes.document]) {
    await remove({ baseDir: 'document', folder: 'cache', fileType });
  }
  await withIndex(async () => {
    const path = await indexPath();
    if (await Fs.exists(path)) await Fs.removeFile(path);
  });
  return null;
}

/** Saves `data` as JSON, or `text` that already is JSON as it stands. */
export async function saveAsJson(
  options: { baseDir: BaseDir; folder?: string; fileName: string } & ({ data: unknown; text?: undefined } | { text: string; data?: undefined }),
): Promise<string | null> {
  if (!hostIsRunning()) return null;
  const fileName = plainFileName(options.fileName);
  if (!fileName) return null;
  try {
    const dir = await buildPath({ baseDir: options.baseDir, folder: options.folder, fileType: FileTypes.json });
    await ensureDir(dir);
    await Commands.writeDataToFile(await Path.join(dir, fileName), options.text ?? JSON.stringify(options.data));
  } catch (e) {
    console.error('saving json failed', e);
  }
  return '';
}

export async function getJson<T = unknown>(options: { baseDir: BaseDir; folder?: string; fileName: string }): Promise<T | null> {
  if (!hostIsRunning()) return null;
  const fileName = plainFileName(options.fileName);
  if (!fileName) return null;
  let path: string | undefined;
  try {
    path = await buildPath({ baseDir: options.baseDir, folder: options.folder, fileType: FileTypes.json, fileName });
    return JSON.parse(await Fs.readTextFile(path)) as T;
  } catch (e) {
    // read first and ask about the file only when that failed: at start the snapshot is there
    const missing = path !== undefined && !(await Fs.exists(path).catch(() => true));
    if (!missing) console.error('reading json failed', e);
    return null;
  }
}

/** Deletes a json file written by `saveAsJson`; nothing when it is absent. */
export async function removeJson(options: { baseDir: BaseDir; folder?: string; fileName: string }): Promise<null> {
  if (!hostIsRunning()) return null;
  const fileName = plainFileName(options.fileName);
  if (!fileName) return null;
  const path = await buildPath({ baseDir: options.baseDir, folder: options.folder, fileType: FileTypes.json, fileName });
  if (await Fs.exists(path)) await Fs.removeFile(path);
  return null;
}

/** Forgets the page's download state (tests start each case on a fresh host). */
export function resetFsState() {
  roots.clear();
  running.clear();
  inFlight.clear();
  progressHandlers.clear();
  progressListener = null;
  clearTimeout(sizeCheckTimer);
}
