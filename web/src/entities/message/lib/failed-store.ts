import { failedSends } from './failed-sends';
import { adoptLocalId, messageKey } from './mock';
import type { Message } from '../model/types';

// Failed texts outlive the page: kept in local storage per viewer, so that a reload or a restart of the
// program brings each back to its chat with its buttons. Every window of the origin shares the storage
// and writes only the entries it changes, so that one window does not drop another's.

export const FAILED_SENDS_STORAGE = 'failed_sends';
/** The most kept per viewer, the newest first; a text older than these is let go. */
const MAX_KEPT = 200;

type Entry = { chatId: number; at: number; message: Message };
type Stored = Record<string, Record<string, Entry>>;

function read(): Stored {
  try {
    const value = JSON.parse(localStorage.getItem(FAILED_SENDS_STORAGE) ?? '{}');
    return value && typeof value === 'object' && !Array.isArray(value) ? (value as Stored) : {};
  } catch {
    return {};
  }
}

function write(stored: Stored): void {
  try {
    const kept = Object.fromEntries(Object.entries(stored).filter(([, entries]) => Object.keys(entries).length > 0));
    if (Object.keys(kept).length) localStorage.setItem(FAILED_SENDS_STORAGE, JSON.stringify(kept));
    else localStorage.removeItem(FAILED_SENDS_STORAGE);
  } catch {
    // a full or refused storage keeps them for this page's life only
  }
}

const isEntry = (e: unknown): e is Entry => {
  const v = e as Entry;
  return !!v && typeof v === 'object' && Number.isFinite(Number(v.chatId)) && !!v.message && typeof v.message.text === 'string' && v.message.text.trim() !== '';
};

/** The failed texts this viewer left, oldest first, as the chats had them. */
export function storedFailedSends(viewerId: number): Entry[] {
  return Object.values(read()[String(viewerId)] ?? {})
    .filter(isEntry)
    .sort((a, b) => a.at - b.at);
}

/**
 * Brings back the failed texts the viewer left, and keeps every later change in storage. The viewer is asked
 * at each change, so an entry goes to the bucket of whoever wrote it. Returns the unsubscribe.
 */
export function persistFailedSends(viewerId: () => number | null): () => void {
  const id = viewerId();
  if (id !== null) {
    for (const { chatId, message } of storedFailedSends(id)) {
      adoptLocalId(message.id);
      // as it was left: failed, not on its way
      failedSends.add(chatId, { ...message, isMock: true, sending: false, sendingError: true });
    }
  }
  // entries are added after the load: the load itself writes nothing
  return failedSends.watch((change) => {
    const stored = read();
    if ('added' in change) {
      const owner = viewerId();
      if (owner === null) return;
      const bucket = { ...(stored[String(owner)] ?? {}) };
      bucket[messageKey(change.added)] = { chatId: change.chatId, at: Date.now(), message: change.added };
      const newest = Object.entries(bucket)
        .sort(([, a], [, b]) => b.at - a.at)
        .slice(0, MAX_KEPT);
      stored[String(owner)] = Object.fromEntries(newest);
    } else {
      for (const bucket of Object.values(stored)) delete bucket[change.removed];
    }
    write(stored);
  });
}
