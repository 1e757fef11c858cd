const isHigh = (code: number) => code >= 0xd800 && code <= 0xdbff;
const isLow = (code: number) => code >= 0xdc00 && code <= 0xdfff;

/** Cuts text into pieces of `length` UTF-16 units; a boundary never falls inside a surrogate pair. */
export function chunkString(text: string, length: number): string[] {
  const size = Math.max(1, Math.floor(length));
  const pieces: string[] = [];
  let start = 0;
  while (start < text.length) {
    let end = Math.min(start + size, text.length);
    if (end < text.length && isHigh(text.charCodeAt(end - 1)) && isLow(text.charCodeAt(end))) {
      // Keep the pair whole: end the piece before it, or take it whole when it is the piece's only character.
      end = end - 1 > start ? end - 1 : end + 1;
    }
    pieces.push(text.slice(start, end));
    start = end;
  }
  return pieces;
}
