import { useEffect, useState } from 'react';
import { fileConverter } from '@/shared/lib/file-converter';
import type { FileType } from '@/shared/hooks/use-fs';

/** Addresses shown as they are: inline data, object addresses and local files. */
export const isDirect = (url: string) => url.includes('base64') || url.includes('blob') || url.includes('localhost');

/**
 * One object address per fetched bytes while any view shows them: the views of one picture (every
 * card with the same avatar) share it, and it is revoked when the last of them goes.
 */
type Held = { url: string; users: number; bytes: ArrayBuffer };
export const objectUrls = new WeakMap<ArrayBuffer, Held>();
/** The live object address of each fetched item, so that a new view of it starts with it shown. */
export const shownUrls = new Map<string, Held>();

// Pictures no view shows any more keep their address for a while (the newest few hundred): a list
// drawn again (another tab, a chat opened again) then shows its avatars at once, without a spinner.
export const LINGER_KEPT = 300;
const lingering = new Map<string, Held>();

function revoke(entry: Held, source: string) {
  URL.revokeObjectURL(entry.url);
  if (objectUrls.get(entry.bytes) === entry) objectUrls.delete(entry.bytes);
  if (shownUrls.get(source) === entry) shownUrls.delete(source);
}

function take(entry: Held, source: string) {
  entry.users += 1;
  if (lingering.get(source) === entry) lingering.delete(source);
  shownUrls.set(source, entry);
  return {
    url: entry.url,
    release() {
      entry.users -= 1;
      if (entry.users > 0) return;
      lingering.delete(source);
      lingering.set(source, entry);
      if (lingering.size <= LINGER_KEPT) return;
      const [oldSource, oldest] = lingering.entries().next().value!;
      lingering.delete(oldSource);
      if (oldest.users === 0) revoke(oldest, oldSource);
    },
  };
}

/** Lets go at once of every picture no view shows (the tests start each from none). */
export function releaseLingering() {
  for (const [source, entry] of lingering) if (entry.users === 0) revoke(entry, source);
  lingering.clear();
}

export function holdObjectUrl(bytes: ArrayBuffer, fileType: FileType, source: string) {
  let held = objectUrls.get(bytes);
  if (!held) {
    held = { url: fileConverter.arrayBufferToBlobLocalPath(bytes, fileType), users: 0, bytes };
    objectUrls.set(bytes, held);
  }
  return take(held, source);
}

/** What a view can show at its first render: the address itself, or the live copy of its bytes. */
export const knownSrc = (url: string) => (!url ? '' : isDirect(url) ? url : (shownUrls.get(url)?.url ?? ''));

/** True while some view shows the fetched bytes of `url`: a new view can share them without a query of its own. */
export const isMediaHeld = (url: string | null | undefined): boolean => !!url && !isDirect(url) && shownUrls.has(url);

/**
 * The address of bytes that another view already holds (see `isMediaHeld`), held for as long as this
 * view lives, with no query: a page of bubbles with the same few avatars observes nothing per bubble.
 * Null once the bytes were let go before this view could take its hold: it then fetches as any view.
 */
export function useHeldMediaContent(url: string): string | null {
  const [src, setSrc] = useState<string | null>(() => knownSrc(url));
  useEffect(() => {
    const held = holdShown(url);
    setSrc(held?.url ?? null);
    return held?.release;
  }, [url]);
  return src;
}

/** The hook's hold without its state, for a view that keeps the address in a state of its own. */
export function holdShown(url: string): { url: string; release: () => void } | null {
  const entry = shownUrls.get(url);
  return entry ? take(entry, url) : null;
}
