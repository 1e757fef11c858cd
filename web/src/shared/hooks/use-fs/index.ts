import { clearMediaCache, downLoadAndSave, getFileUrl, getJson, getMetadata, remove, removeJson, saveAsJson } from './lib/fs';

export * from './lib/names';
export type { CacheIndexEntry } from './lib/eviction';
export type { DownloadOptions, PathOptions } from './lib/fs';

const fs = { downLoadAndSave, getFileUrl, getMetadata, remove, saveAsJson, getJson, removeJson, clearMediaCache };

/** File operations on the host's disk; each gives null outside the host. */
export function useFs() {
  return fs;
}

export { fs };
export { configureFs } from './lib/deps';
export type { FsDeps } from './lib/deps';
