import { createHash } from 'node:crypto';
import { codeChallenge, newAttempt, randomText, sha256 } from './pkce';
import { getClientId, type ClientOrigins } from './client';
import {
  buildAuthorizeUrl,
  exchangeCode,
  loadAttempt,
  readCallback,
  saveAttempt,
  startSignIn,
  type ExchangeDeps,
} from './service';

const origins: ClientOrigins = {
  publicWeb: 'https://web.example.org',
  hostWindows: 'https://tolvek.localhost',
  hostOther: 'tolvek://localhost',
};

describe('getClientId', () => {
  it.each([
    ['https://web.example.org', '9', '15'],
    ['https://web.example.org/', '9', '15'],
    ['https://tolvek.localhost', '10', '9'],
    ['tolvek://localhost', '13', '10'],
    ['http://localhost:8765', '8', '7'],
    ['http://localhost', '8', '7'],
    ['http://dev.localhost:5173', '8', '7'],
    ['https://localhost.evil.example', undefined, undefined],
    ['https://evil.example/localhost', undefined, undefined],
    ['https://notlocalhost', undefined, undefined],
    ['https://web.example.org.evil.example', undefined, undefined],
    ['https://other.example', undefined, undefined],
  ])('%s → production %s, development %s', (origin, prod, dev) => {
    expect(getClientId(origin, true, origins)).toBe(prod);
    expect(getClientId(origin, false, origins)).toBe(dev);
  });
});

describe('PKCE', () => {
  it('matches the published S256 vector', () => {
    expect(codeChallenge('dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk')).toBe('E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM');
  });
  // lengths around the 55/56/64-byte edges of the padding, several blocks, and text beyond ASCII
  it.each([0, 1, 55, 56, 57, 63, 64, 65, 119, 120, 128, 1000])('digests %i characters as the standard SHA-256 does', (length) => {
    const text = randomText(length);
    expect(Buffer.from(sha256(text)).toString('hex')).toBe(createHash('sha256').update(text).digest('hex'));
    expect(codeChallenge(text)).toBe(createHash('sha256').update(text).digest('base64url'));
  });
  it('digests the UTF-8 bytes of a text beyond ASCII', () => {
    const text = 'Вход 🔑 '.repeat(9);
    expect(Buffer.from(sha256(text)).toString('hex')).toBe(createHash('sha256').update(text, 'utf8').digest('hex'));
  });
  it('makes a fresh 128-character verifier of letters and digits each time', () => {
    const a = newAttempt();
    const b = newAttempt();
    expect(a.verifier).toMatch(/^[A-Za-z0-9]{128}$/);
    expect(a.state).toMatch(/^[A-Za-z0-9]+$/);
    expect(a.verifier).not.toBe(b.verifier);
    expect(a.state).not.toBe(b.state);
    expect(new Set(randomText(4000)).size).toBe(62);
  });
});

describe('authorize address', () => {
  it('lists the parameters in order, unescaped', () => {
    expect(
      buildAuthorizeUrl({
        backBaseURL: 'http://localhost:8765/',
        clientId: '7',
        redirectUri: 'http://localhost:8765/callback',
        state: 'abc',
        challenge: 'E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM',
      }),
    ).toBe(
      'http://localhost:8765/oauth/authorize?client_id=7&redirect_uri=http://localhost:8765/callback&response_type=code&scope=&state=abc&code_challenge=E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM&code_challenge_method=S256&prompt=login',
    );
  });
  it('stores the attempt it sends and replaces an older one', () => {
    sessionStorage.clear();
    const urls: string[] = [];
    const deps = { backBaseURL: 'http://b', clientId: '7', redirectUri: 'http://c/callback', storage: sessionStorage, navigate: (u: string) => urls.push(u) };
    startSignIn(deps);
    startSignIn(deps);
    const attempt = loadAttempt(sessionStorage)!;
    const sent = new URL(urls[1]);
    expect(sent.searchParams.get('state')).toBe(attempt.state);
    expect(sent.searchParams.get('code_challenge')).toBe(codeChallenge(attempt.verifier));
    expect(new URL(urls[0]).searchParams.get('state')).not.toBe(attempt.state);
  });
  it('does not leave without a client id', () => {
    const navigate = vi.fn();
    expect(startSignIn({ backBaseURL: 'http://b', clientId: undefined, redirectUri: 'x', storage: sessionStorage, navigate })).toBe(false);
    expect(navigate).not.toHaveBeenCalled();
  });
});

describe('return path', () => {
  beforeEach(() => {
    sessionStorage.clear();
    saveAttempt(sessionStorage, { verifier: 'v'.repeat(128), state: 'good' });
  });
  it.each([
    ['no code', '?state=good'],
    ['a foreign state', '?code=c1&state=bad'],
    ['no state', '?code=c1'],
  ])('with %s drops the attempt', (_, search) => {
    expect(readCallback(search, sessionStorage)).toBeUndefined();
    expect(loadAttempt(sessionStorage)).toBeUndefined();
  });
  it('after the attempt was lost gives nothing', () => {
    sessionStorage.clear();
    expect(readCallback('?code=c1&state=good', sessionStorage)).toBeUndefined();
  });
  it('gives the code and the attempt for the matching state', () => {
    expect(readCallback('?code=c1&state=good', sessionStorage)).toEqual({ code: 'c1', attempt: { verifier: 'v'.repeat(128), state: 'good' } });
  });
});

describe('code exchange', () => {
  const attempt = { verifier: 'V'.repeat(128), state: 's' };
  function deps(over: Partial<ExchangeDeps> = {}) {
    const calls: { url: string; body: any; headers: Record<string, string> }[] = [];
    const setTokens = vi.fn();
    const d: ExchangeDeps = {
      backBaseURL: 'http://api',
      clientId: '7',
      redirectUri: 'http://c/callback',
      prodApi: false,
      storage: sessionStorage,
      getDeviceName: async () => 'Рабочий ноутбук',
      getPosition: async () => ({ latitude: 55.75, longitude: 37.62 }),
      findCity: async () => 'Москва',
      post: async (url, body, headers) => {
        calls.push({ url, body, headers });
        return { status: 200, data: { access_token: 'A', refresh_token: 'R', token_type: 'Bearer' } };
      },
      setTokens,
      ...over,
    };
    return { d, calls, setTokens };
  }
  beforeEach(() => {
    sessionStorage.clear();
    saveAttempt(sessionStorage, attempt);
  });

  it('posts the body in order without a secret for client 7 and no device headers to the development backend', async () => {
    const { d, calls, setTokens } = deps();
    expect(await exchangeCode(d, 'CODE', attempt)).toBe('signed-in');
    expect(calls[0].url).toBe('http://api/oauth/token');
    expect(Object.keys(calls[0].body)).toEqual(['grant_type', 'client_id', 'code_verifier', 'redirect_uri', 'code']);
    expect(calls[0].headers).toEqual({});
    expect(setTokens).toHaveBeenCalledWith({ access_token: 'A', refresh_token: 'R' });
    expect(loadAttempt(sessionStorage)).toBeUndefined();
  });

  it.each([
    ['a city', async () => 'Санкт-Петербург', { 'x-device-name': encodeURI('Рабочий ноутбук'), 'X-COORDS': encodeURI('Санкт-Петербург') }],
    ['no city', async () => undefined, { 'x-device-name': encodeURI('Рабочий ноутбук') }],
    ['a failed look-up', async () => Promise.reject(new Error('offline')), { 'x-device-name': encodeURI('Рабочий ноутбук') }],
  ])('sends device headers to the production backend with %s', async (_, findCity, headers) => {
    const { d, calls } = deps({ prodApi: true, clientId: '8', findCity: findCity as ExchangeDeps['findCity'] });
    await exchangeCode(d, 'CODE', attempt);
    expect(calls[0].headers).toEqual(headers);
    expect('client_secret' in calls[0].body).toBe(true);
  });

  it('a look-up that never answers does not hold the exchange: it goes out without the city', async () => {
    vi.useFakeTimers();
    const { d, calls } = deps({ prodApi: true, clientId: '8', findCity: () => new Promise(() => {}), cityTimeoutMs: 3000 });
    const done = exchangeCode(d, 'CODE', attempt);
    await vi.advanceTimersByTimeAsync(2999);
    expect(calls).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(await done).toBe('signed-in');
    expect(calls[0].headers).toEqual({ 'x-device-name': encodeURI('Рабочий ноутбук') });
    vi.useRealTimers();
  });

  it('names an unknown device "unknown" and skips the city when the position is refused', async () => {
    const findCity = vi.fn();
    const { d, calls } = deps({ prodApi: true, getDeviceName: async () => undefined, getPosition: async () => undefined, findCity });
    await exchangeCode(d, 'CODE', attempt);
    expect(calls[0].headers).toEqual({ 'x-device-name': 'unknown' });
    expect(findCity).not.toHaveBeenCalled();
  });

  it.each([
    ['a refused answer', async () => ({ status: 400, data: { error: 'invalid_grant' } }), 'failed'],
    ['no connection', async () => Promise.reject(new Error('network')), 'failed'],
    ['a success without a token', async () => ({ status: 200, data: {} }), 'restart'],
  ])('stores nothing on %s', async (_, post, outcome) => {
    const { d, setTokens } = deps({ post: post as ExchangeDeps['post'] });
    expect(await exchangeCode(d, 'CODE', attempt)).toBe(outcome);
    expect(setTokens).not.toHaveBeenCalled();
  });

  it('writes nothing to the console, in success or failure', async () => {
    const spies = (['log', 'info', 'warn', 'error', 'debug'] as const).map((m) => vi.spyOn(console, m).mockImplementation(() => {}));
    await exchangeCode(deps().d, 'CODE', attempt);
    await exchangeCode(deps({ post: async () => ({ status: 500, data: { access_token: 'A' } }) }).d, 'CODE', attempt);
    for (const spy of spies) expect(spy).not.toHaveBeenCalled();
    spies.forEach((s) => s.mockRestore());
  });
});
