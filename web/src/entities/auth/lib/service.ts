import { codeChallenge, newAttempt, type SignInAttempt } from './pkce';
import { joinUrl } from '@/shared/lib/axios-client';
import { getClientSecret } from './client';

export const ATTEMPT_KEY = 'sign_in_attempt';

export interface Tokens {
  access_token: string;
  refresh_token: string;
}

export interface AuthorizeParams {
  backBaseURL: string;
  clientId: string;
  redirectUri: string;
  state: string;
  challenge: string;
}

/** The backend's authorization page; values go in as they are (none needs escaping). */
export function buildAuthorizeUrl(p: AuthorizeParams): string {
  const query = [
    ['client_id', p.clientId],
    ['redirect_uri', p.redirectUri],
    ['response_type', 'code'],
    ['scope', ''],
    ['state', p.state],
    ['code_challenge', p.challenge],
    ['code_challenge_method', 'S256'],
    ['prompt', 'login'],
  ]
    .map(([k, v]) => `${k}=${v}`)
    .join('&');
  return `${joinUrl(p.backBaseURL, 'oauth/authorize')}?${query}`;
}

export function saveAttempt(storage: Storage, attempt: SignInAttempt): void {
  storage.setItem(ATTEMPT_KEY, JSON.stringify(attempt));
}

export function loadAttempt(storage: Storage): SignInAttempt | undefined {
  try {
    const raw = storage.getItem(ATTEMPT_KEY);
    if (!raw) return undefined;
    const v = JSON.parse(raw);
    return typeof v?.verifier === 'string' && typeof v?.state === 'string' ? v : undefined;
  } catch {
    return undefined;
  }
}

export function dropAttempt(storage: Storage): void {
  storage.removeItem(ATTEMPT_KEY);
}

/**
 * Reads the return address. Gives the code with its attempt only when the code is there and the
 * state is the one this window sent; anything else is dropped so a new sign-in starts.
 */
export function readCallback(search: string, storage: Storage): { code: string; attempt: SignInAttempt } | undefined {
  const query = new URLSearchParams(search);
  const code = query.get('code');
  const state = query.get('state');
  const attempt = loadAttempt(storage);
  if (!attempt || !code || state !== attempt.state) {
    dropAttempt(storage);
    return undefined;
  }
  return { code, attempt };
}

export interface ExchangeDeps {
  backBaseURL: string;
  clientId: string;
  redirectUri: string;
  prodApi: boolean;
  storage: Storage;
  getDeviceName(): Promise<string | undefined>;
  getPosition(): Promise<{ latitude: number; longitude: number } | undefined>;
  findCity(latitude: number, longitude: number): Promise<string | undefined>;
  post(url: string, body: unknown, headers: Record<string, string>): Promise<{ status: number; data: any }>;
  setTokens(tokens: Tokens): void;
  /** How long the city look-up may take before the exchange goes out without it. */
  cityTimeoutMs?: number;
}

export const CITY_TIMEOUT = 3000;

/** The value, or undefined once `ms` have passed or it failed: an outside service never holds us up. */
function within<T>(work: Promise<T>, ms: number): Promise<T | undefined> {
  return new Promise((resolve) => {
    const timer = setTimeout(() => resolve(undefined), ms);
    work.then(
      (v) => {
        clearTimeout(timer);
        resolve(v);
      },
      () => {
        clearTimeout(timer);
        resolve(undefined);
      },
    );
  });
}

export type ExchangeOutcome = 'signed-in' | 'restart' | 'failed';

/** Trades the code for the token pair. Never logs the code, the verifier, the secret or the answer. */
export async function exchangeCode(deps: ExchangeDeps, code: string, attempt: SignInAttempt): Promise<ExchangeOutcome> {
  const deviceName = await deps.getDeviceName().catch(() => undefined);
  let city: string | undefined;
  const position = await deps.getPosition().catch(() => undefined);
  if (position) city = await within(deps.findCity(position.latitude, position.longitude), deps.cityTimeoutMs ?? CITY_TIMEOUT);

  const headers: Record<string, string> = {};
  // The device headers belong to the production backend only.
  if (deps.prodApi) {
    headers['x-device-name'] = encodeURI(deviceName || 'unknown');
    if (city) headers['X-COORDS'] = encodeURI(city);
  }
  const body: Record<string, string> = {
    grant_type: 'authorization_code',
    client_id: deps.clientId,
    code_verifier: attempt.verifier,
    redirect_uri: deps.redirectUri,
    code,
  };
  const secret = getClientSecret(deps.clientId);
  if (secret !== undefined) body.client_secret = secret;

  let answer: { status: number; data: any };
  try {
    answer = await deps.post(joinUrl(deps.backBaseURL, 'oauth/token'), body, headers);
  } catch {
    return 'failed';
  }
  if (answer.status < 200 || answer.status > 299) return 'failed';
  const data = answer.data;
  if (!data || typeof data.access_token !== 'string' || !data.access_token) {
    dropAttempt(deps.storage);
    return 'restart';
  }
  deps.setTokens({ access_token: data.access_token, refresh_token: data.refresh_token ?? '' });
  dropAttempt(deps.storage);
  return 'signed-in';
}

export interface StartDeps {
  backBaseURL: string;
  clientId: string | undefined;
  redirectUri: string;
  storage: Storage;
  navigate(url: string): void;
}

/** Makes a fresh attempt, keeps it for the return path and sends the whole window to the backend. */
export function startSignIn(deps: StartDeps): boolean {
  if (!deps.clientId) return false;
  const attempt = newAttempt();
  saveAttempt(deps.storage, attempt);
  deps.navigate(
    buildAuthorizeUrl({
      backBaseURL: deps.backBaseURL,
      clientId: deps.clientId,
      redirectUri: deps.redirectUri,
      state: attempt.state,
      challenge: codeChallenge(attempt.verifier),
    }),
  );
  return true;
}
