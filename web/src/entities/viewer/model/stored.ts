import type { Session, Tokens, Viewer } from './types';

const isObject = (v: unknown): v is Record<string, unknown> => !!v && typeof v === 'object' && !Array.isArray(v);

/** A usable token pair: both tokens are texts and the access token is not empty. */
export function isTokens(v: unknown): v is Tokens {
  return isObject(v) && typeof v.access_token === 'string' && !!v.access_token && typeof v.refresh_token === 'string';
}

export const isViewer = (v: unknown): v is Viewer => isObject(v) && typeof v.id === 'number' && Number.isFinite(v.id);

export const isSession = (v: unknown): v is Session => isObject(v) && typeof v.id === 'string';

type Stored = { tokens?: unknown; viewer?: unknown; session?: unknown; [field: string]: unknown };

/**
 * What of a stored viewer object may be used. Malformed tokens mean no session at all, so the viewer and
 * session that came with them go too: the window then shows the sign-in instead of waiting for ever.
 * Returns null when nothing had to change.
 */
export function cleanStoredViewer(stored: Stored): Stored | null {
  const next: Stored = { ...stored };
  if ('tokens' in stored && stored.tokens != null && !isTokens(stored.tokens)) {
    delete next.tokens;
    delete next.viewer;
    delete next.session;
  }
  if (next.viewer != null && !isViewer(next.viewer)) delete next.viewer;
  if (next.session != null && !isSession(next.session)) delete next.session;
  return Object.keys(next).length === Object.keys(stored).length ? null : next;
}

/** Checks the stored object before the store reads it; an unreadable text counts as nothing stored. */
export function checkStoredViewer(storageName: string) {
  let text: string | null;
  try {
    text = localStorage.getItem(storageName);
  } catch {
    return;
  }
  if (!text) return;
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    parsed = undefined;
  }
  if (!isObject(parsed)) {
    localStorage.removeItem(storageName);
    return;
  }
  const cleaned = cleanStoredViewer(parsed);
  if (cleaned) localStorage.setItem(storageName, JSON.stringify(cleaned));
}
