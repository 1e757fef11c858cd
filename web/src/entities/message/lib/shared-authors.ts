import type { Message } from '../model/types';

// Enough for every author a few open chats show; older ones fall out first.
const KEEP = 256;

/** Equal in every field: plain records as received, with no cycles. */
function sameRecord(a: unknown, b: unknown): boolean {
  if (a === b) return true;
  if (typeof a !== 'object' || typeof b !== 'object' || a === null || b === null) return false;
  if (Array.isArray(a) !== Array.isArray(b)) return false;
  const x = a as Record<string, unknown>;
  const y = b as Record<string, unknown>;
  let count = 0;
  for (const key in x) {
    if (!Object.prototype.hasOwnProperty.call(x, key)) continue;
    count++;
    if (!Object.prototype.hasOwnProperty.call(y, key) || !sameRecord(x[key], y[key])) return false;
  }
  for (const key in y) if (Object.prototype.hasOwnProperty.call(y, key)) count--;
  return count === 0;
}

/**
 * Each message of a page carries its author's whole record, as a copy of its own. Thousands of
 * kept messages then hold thousands of equal copies (half a kilobyte each) that the engine's
 * collector copies and marks again and again. Equal records are given one instance instead; the
 * records are never changed in place (the cache makes new versions), so sharing them is safe.
 */
export function authorSharer(keep = KEEP) {
  // by the record's id, the versions met of it, most recently met last: matching one needs no text of it
  const known = new Map<unknown, object[]>();
  let size = 0;
  const shared = <T>(value: T): T => {
    if (typeof value !== 'object' || value === null) return value;
    const id = (value as { id?: unknown }).id;
    const versions = known.get(id);
    let held: object | undefined;
    for (const v of versions ?? []) if (sameRecord(v, value)) held = v;
    if (versions && held !== undefined) {
      // most recently met last: the oldest is the first to go
      known.delete(id);
      known.set(id, versions);
      return held as T;
    }
    if (size >= keep) {
      const [oldId, oldest] = known.entries().next().value!;
      oldest.shift();
      if (!oldest.length) known.delete(oldId);
      size--;
    }
    if (versions) {
      versions.push(value);
      known.delete(id);
      known.set(id, versions);
    } else known.set(id, [value]);
    size++;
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
