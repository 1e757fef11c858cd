import type { Message } from '../model/types';

// Enough for every author a few open chats show; older ones fall out first.
const KEEP = 256;

/**
 * Each message of a page carries its author's whole record, as a copy of its own. Thousands of
 * kept messages then hold thousands of equal copies (half a kilobyte each) that the engine's
 * collector copies and marks again and again. Equal records are given one instance instead; the
 * records are never changed in place (the cache makes new versions), so sharing them is safe.
 */
export function authorSharer(keep = KEEP) {
  const known = new Map<string, object>();
  const shared = <T>(value: T): T => {
    if (typeof value !== 'object' || value === null) return value;
    const key = JSON.stringify(value);
    const held = known.get(key);
    if (held !== undefined) {
      // most recently met last: the oldest is the first to go
      known.delete(key);
      known.set(key, held);
      return held as T;
    }
    if (known.size >= keep) known.delete(known.keys().next().value!);
    known.set(key, value);
    return value;
  };
  const shareOne = (m: Message | null | undefined) => {
    if (!m || typeof m !== 'object') return;
    m.author = shared(m.author);
    if (m.author_employee) m.author_employee = shared(m.author_employee);
  };
  /** Puts the shared instances into freshly received messages (and the ones they quote or forward). */
  return (messages: readonly Message[] | null | undefined): void => {
    if (!Array.isArray(messages)) return;
    for (const m of messages) {
      shareOne(m);
      shareOne(m?.reply_to_message);
      shareOne(m?.forwarded_from_message);
    }
  };
}

/** The page's one sharer for every message list it receives. */
export const shareAuthors = authorSharer();
