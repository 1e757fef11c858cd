/** A stretch of a text, and whether it is an occurrence of the search text. */
export type TextPiece = { text: string; match: boolean };
/** Where an occurrence stands: [start, end), and the index of the search word that matched (always the one). */
export type TextChunk = { start: number; end: number; searchIndex: number };

// Only the characters that mean something outside a class: with the "u" flag an escape of any
// other character (such as "\-") is itself a syntax error.
const special = /[.*+?^${}()|[\]\\/]/g;

/**
 * The occurrences of `search` in `text`, as plain text: characters such as "(" or "*" stand for
 * themselves. Case is ignored; the search text is trimmed, as the server trims it.
 */
export function literalMatches(text: string, search: string): TextChunk[] {
  const needle = search.trim();
  if (!needle || typeof text !== 'string' || !text) return [];
  // escaped and then matched by the engine, so that case folding never shifts the offsets
  let pattern: RegExp;
  try {
    pattern = new RegExp(needle.replace(special, '\\$&'), 'giu');
  } catch {
    // should the engine still refuse a text, it is looked for as it stands: a search never throws
    return plainMatches(text, needle);
  }
  const chunks: TextChunk[] = [];
  for (const m of text.matchAll(pattern)) {
    const start = m.index ?? 0;
    chunks.push({ start, end: start + m[0].length, searchIndex: 0 });
  }
  return chunks;
}

function plainMatches(text: string, needle: string): TextChunk[] {
  const chunks: TextChunk[] = [];
  const hay = text.toLowerCase();
  const low = needle.toLowerCase();
  // lower-casing that changes a length would move the offsets: then only exact occurrences count
  const [within, wanted] = hay.length === text.length && low.length === needle.length ? [hay, low] : [text, needle];
  for (let at = within.indexOf(wanted); at >= 0; at = within.indexOf(wanted, at + wanted.length)) {
    chunks.push({ start: at, end: at + wanted.length, searchIndex: 0 });
  }
  return chunks;
}

/** The whole text cut into matched and unmatched pieces, in order; joined again they give the text. */
export function splitByMatches(text: string, search: string): TextPiece[] {
  const pieces: TextPiece[] = [];
  let at = 0;
  for (const { start, end } of literalMatches(text, search)) {
    if (start > at) pieces.push({ text: text.slice(at, start), match: false });
    pieces.push({ text: text.slice(start, end), match: true });
    at = end;
  }
  if (at < text.length || !pieces.length) pieces.push({ text: text.slice(at), match: false });
  return pieces;
}
