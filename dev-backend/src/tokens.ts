import { createHash, timingSafeEqual } from 'node:crypto';
import { randomToken } from './db.ts';

// Tokens and codes are kept only as hashes, so nothing held here can be replayed from a memory dump or a log.

const hash = (value: string) => createHash('sha256').update(value).digest('base64url');

export function safeEqual(a: string, b: string): boolean {
  const x = Buffer.from(a);
  const y = Buffer.from(b);
  return x.length === y.length && timingSafeEqual(x, y);
}

export interface Grant {
  userId: number;
  sessionId: string;
}

interface AccessRec extends Grant {
  expiresAt: number;
}

export interface CodeRec {
  userId: number;
  clientId: string;
  redirectUri: string;
  challenge: string;
  expiresAt: number;
}

export interface TokenPair {
  access_token: string;
  refresh_token: string;
  token_type: 'Bearer';
  expires_in: number;
}

export type AccessCheck = { ok: true; grant: Grant } | { ok: false; reason: 'unknown' | 'expired' };

const CODE_TTL_MS = 10 * 60 * 1000;

export class TokenStore {
  private access = new Map<string, AccessRec>();
  private refresh = new Map<string, Grant>();
  private codes = new Map<string, CodeRec>();

  constructor(
    private ttlSeconds: () => number,
    private now: () => number = Date.now,
  ) {}

  issue(userId: number, sessionId: string): TokenPair {
    // an expired token answers 401 just as an unknown one does, so it need not be kept
    const now = this.now();
    this.dropAccess((r) => r.expiresAt <= now);
    const access_token = randomToken(32);
    const refresh_token = randomToken(32);
    const ttl = this.ttlSeconds();
    this.access.set(hash(access_token), { userId, sessionId, expiresAt: this.now() + ttl * 1000 });
    this.refresh.set(hash(refresh_token), { userId, sessionId });
    return { access_token, refresh_token, token_type: 'Bearer', expires_in: ttl };
  }

  checkAccess(token: string): AccessCheck {
    const rec = this.access.get(hash(token));
    if (!rec) return { ok: false, reason: 'unknown' };
    if (rec.expiresAt <= this.now()) return { ok: false, reason: 'expired' };
    return { ok: true, grant: { userId: rec.userId, sessionId: rec.sessionId } };
  }

  /** Swaps a refresh token for a new pair of the same session; the old refresh and access tokens stop working. */
  rotate(refreshToken: string): (TokenPair & Grant) | null {
    const key = hash(refreshToken);
    const grant = this.refresh.get(key);
    if (!grant) return null;
    this.refresh.delete(key);
    this.dropAccess((r) => r.sessionId === grant.sessionId);
    return { ...this.issue(grant.userId, grant.sessionId), ...grant };
  }

  revokeSession(sessionId: string): void {
    this.dropAccess((r) => r.sessionId === sessionId);
    for (const [k, r] of this.refresh) if (r.sessionId === sessionId) this.refresh.delete(k);
  }

  revokeUser(userId: number): void {
    this.dropAccess((r) => r.userId === userId);
    for (const [k, r] of this.refresh) if (r.userId === userId) this.refresh.delete(k);
  }

  /** Ends every access token of a user now; the refresh tokens keep working. */
  expireUser(userId: number): number {
    let n = 0;
    const t = this.now();
    for (const r of this.access.values()) {
      if (r.userId === userId && r.expiresAt > t) {
        r.expiresAt = t;
        n++;
      }
    }
    return n;
  }

  private dropAccess(match: (r: AccessRec) => boolean): void {
    for (const [k, r] of this.access) if (match(r)) this.access.delete(k);
  }

  newCode(rec: Omit<CodeRec, 'expiresAt'>): string {
    const code = randomToken(24);
    this.codes.set(hash(code), { ...rec, expiresAt: this.now() + CODE_TTL_MS });
    return code;
  }

  /** A code is good for one exchange attempt, whatever its outcome. */
  takeCode(code: string): CodeRec | null {
    const key = hash(code);
    const rec = this.codes.get(key);
    if (!rec) return null;
    this.codes.delete(key);
    return rec.expiresAt > this.now() ? rec : null;
  }
}
