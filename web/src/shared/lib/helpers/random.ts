const ALPHABET = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789';
// The largest multiple of 62 below 256: bytes at or above it are drawn again, so every character is equally likely.
const BYTE_LIMIT = 248;

export function getRandomString(length: number): string {
  let out = '';
  const buf = new Uint8Array(Math.max(16, length));
  while (out.length < length) {
    crypto.getRandomValues(buf);
    for (let i = 0; i < buf.length && out.length < length; i++) {
      if (buf[i] < BYTE_LIMIT) out += ALPHABET[buf[i] % 62];
    }
  }
  return out;
}

/** A whole number from 1 to `max`, uniformly. */
export function getRandomInt(max: number): number {
  const m = Math.floor(max);
  if (m <= 1) return 1;
  const limit = Math.floor(0x100000000 / m) * m;
  const buf = new Uint32Array(1);
  for (;;) {
    crypto.getRandomValues(buf);
    if (buf[0] < limit) return (buf[0] % m) + 1;
  }
}
