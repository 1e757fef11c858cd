import SHA256 from 'crypto-js/sha256';
import Base64url from 'crypto-js/enc-base64url';

const ALPHABET = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789';

/** Uniform random text over letters and digits from the cryptographic source. */
export function randomText(length: number): string {
  const out: string[] = [];
  const buf = new Uint8Array(64);
  while (out.length < length) {
    crypto.getRandomValues(buf);
    for (const b of buf) {
      // 248 = 4 * 62: dropping the rest keeps every character equally likely
      if (b < 248 && out.length < length) out.push(ALPHABET[b % 62]);
    }
  }
  return out.join('');
}

export interface SignInAttempt {
  verifier: string;
  state: string;
}

export function newAttempt(): SignInAttempt {
  return { verifier: randomText(128), state: randomText(32) };
}

/** S256 code challenge: base64url of the SHA-256 digest, without padding. */
export function codeChallenge(verifier: string): string {
  return SHA256(verifier).toString(Base64url).replace(/=+$/, '');
}
