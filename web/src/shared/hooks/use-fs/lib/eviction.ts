export interface CacheIndexEntry {
  /** MiB, rounded up */
  size: number;
  fullPath: string;
  /** seconds since 1970 */
  date: number;
}

export function isIndex(value: unknown): value is CacheIndexEntry[] {
  return Array.isArray(value);
}

/** Excess in MiB of a cache of `bytes` over a limit of `limitGb` (1 GB counted as 1000 MiB). */
export function cacheExcess(bytes: number, limitGb: number): number {
  return Math.round(bytes / 1048576) - limitGb * 1000;
}

/** The limit in GB from the stored text; 0 means none. */
export function parseLimit(stored: string | null): number {
  const n = Number(stored);
  return stored !== null && stored.trim() !== '' && Number.isFinite(n) && n > 0 ? n : 0;
}

/**
 * Deletes the oldest cached files until `excess` MiB are freed and returns the entries left.
 * An entry whose file is already gone is dropped without counting.
 */
export async function evict(
  entries: CacheIndexEntry[],
  excess: number,
  ops: { exists(path: string): Promise<boolean>; remove(path: string): Promise<unknown> },
): Promise<CacheIndexEntry[]> {
  const left = entries.slice().sort((a, b) => a.date - b.date);
  let toFree = excess;
  while (left.length > 0 && toFree > 0) {
    const oldest = left[0];
    if (await ops.exists(oldest.fullPath)) {
      await ops.remove(oldest.fullPath);
      left.shift();
      toFree -= oldest.size;
    } else {
      left.shift();
    }
  }
  return left;
}
