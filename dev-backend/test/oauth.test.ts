import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import type { RunningServer } from '../src/server.ts';
import { ANNA, authorizeQuery, client, login, logs, pkce, signIn, socket, start, type AuthorizeParams } from './helpers.ts';

const SECRET_8 = 'TolvekDevClient8Secret000000000000000008';

describe('sign-in', () => {
  let server: RunningServer;
  before(async () => (server = await start()));
  after(() => server.close());

  const params = (over: Partial<AuthorizeParams> = {}) => {
    const { verifier, challenge } = pkce();
    const p: AuthorizeParams = { client_id: '7', redirect_uri: 'http://localhost:5173/callback', state: 'St4te', code_challenge: challenge, ...over };
    return { p, verifier };
  };

  async function codeFor(p: AuthorizeParams, choice: Record<string, string> = { user_id: String(ANNA) }) {
    const res = await signIn(server.url, p, choice);
    assert.equal(res.status, 302);
    const target = new URL(res.headers.get('location')!);
    assert.equal(target.href.split('?')[0], p.redirect_uri);
    assert.equal(target.searchParams.get('state'), p.state);
    return target.searchParams.get('code')!;
  }

  const exchange = (body: Record<string, unknown>, headers: Record<string, string> = {}) =>
    client(server.url).post('/oauth/token', body, headers);

  test('the sign-in page lists demo users; the code exchange answers a pair that works for the API', async () => {
    const { p, verifier } = params();
    const page = await fetch(`${server.url}/oauth/authorize?${authorizeQuery(p)}`);
    assert.equal(page.status, 200);
    const html = await page.text();
    assert.match(html, /<b>Анна Смирнова<\/b><small>@anna_smirnova<\/small>/);
    assert.match(html, /без никнейма/);

    const code = await codeFor(p);
    const res = await exchange(
      { grant_type: 'authorization_code', client_id: '7', code_verifier: verifier, redirect_uri: p.redirect_uri, code },
      { 'x-device-name': encodeURI('Рабочий ноутбук'), 'X-COORDS': encodeURI('Санкт-Петербург') },
    );
    assert.equal(res.status, 200);
    assert.equal(typeof res.body.access_token, 'string');
    assert.equal(typeof res.body.refresh_token, 'string');
    assert.equal(res.body.data, undefined);

    const profile = await client(server.url, res.body.access_token).get('/api/v2/profile');
    assert.equal(profile.status, 200);
    assert.equal(profile.body.data.user.id, ANNA);
    const session = profile.body.data.session;
    assert.equal(session.is_current, true);
    assert.equal(decodeURI(session.device_name), 'Рабочий ноутбук');
    assert.equal(decodeURI(session.location), 'Санкт-Петербург');

    // nothing secret reaches the request log
    const printed = logs.join('\n');
    for (const secret of [code, verifier, res.body.access_token, res.body.refresh_token]) assert.ok(!printed.includes(secret));
  });

  test('a phone number with the right code signs in; a new number gets an account without a nickname', async () => {
    const { p } = params();
    const wrong = await signIn(server.url, p, { phone: '+7 916 111-00-02', code: '00000' });
    assert.equal(wrong.status, 400);
    assert.match(await wrong.text(), /Неверный код/);

    for (const [phone, nickname] of [['+7 (916) 111-00-02', 'ivan_petrov'], ['89995554433', '']] as const) {
      const fresh = params();
      const code = await codeFor(fresh.p, { phone, code: '12345' });
      const tokens = await exchange({ grant_type: 'authorization_code', client_id: '7', code_verifier: fresh.verifier, redirect_uri: fresh.p.redirect_uri, code });
      const profile = await client(server.url, tokens.body.access_token).get('/api/v2/profile');
      assert.equal(profile.body.data.user.nickname, nickname);
    }
  });

  test('return addresses: the host’s origins, localhost and the public web client’s origin for its clients', async () => {
    const accepted: Array<[string, string]> = [
      ['10', 'tolvek://localhost/callback'],
      ['9', 'https://tolvek.localhost/callback'],
      ['15', 'https://web.tolvek.app/callback'],
      ['8', 'http://localhost:3000/callback'],
    ];
    for (const [client_id, redirect_uri] of accepted) {
      const { p } = params({ client_id, redirect_uri });
      await codeFor(p);
    }
  });

  test('the authorize page refuses unknown clients and foreign return addresses without redirecting', async () => {
    for (const over of [
      { client_id: '99' },
      { redirect_uri: 'https://evil.example/callback' },
      { redirect_uri: 'https://localhost.evil.example/callback' },
      { redirect_uri: 'http://localhost:5173/elsewhere' },
      { client_id: '7', redirect_uri: 'https://web.tolvek.app/callback' },
      { code_challenge: 'short' },
    ]) {
      const { p } = params(over);
      const page = await fetch(`${server.url}/oauth/authorize?${authorizeQuery(p)}`, { redirect: 'manual' });
      assert.equal(page.status, 400, JSON.stringify(over));
      const submit = await signIn(server.url, p, { user_id: String(ANNA) });
      assert.equal(submit.status, 400, JSON.stringify(over));
      assert.equal(submit.headers.get('location'), null);
    }
  });

  test('the exchange refuses a wrong verifier, redirect, client or secret, and a used code', async () => {
    type Case = [string, (base: Record<string, unknown>) => Record<string, unknown>, number, string];
    const cases: Case[] = [
      ['wrong verifier', (b) => ({ ...b, code_verifier: pkce().verifier }), 400, 'invalid_grant'],
      ['short verifier', (b) => ({ ...b, code_verifier: 'abc' }), 400, 'invalid_grant'],
      ['other redirect', (b) => ({ ...b, redirect_uri: 'http://localhost:9999/callback' }), 400, 'invalid_grant'],
      ['other client', (b) => ({ ...b, client_id: '15' }), 400, 'invalid_grant'],
      ['unknown client', (b) => ({ ...b, client_id: '42' }), 401, 'invalid_client'],
      ['wrong grant', (b) => ({ ...b, grant_type: 'password' }), 400, 'unsupported_grant_type'],
    ];
    for (const [name, mutate, status, error] of cases) {
      const { p, verifier } = params();
      const code = await codeFor(p);
      const base = { grant_type: 'authorization_code', client_id: '7', code_verifier: verifier, redirect_uri: p.redirect_uri, code };
      const res = await exchange(mutate(base));
      assert.equal(res.status, status, name);
      assert.equal(res.body.error, error, name);
      assert.equal(res.body.access_token, undefined, name);
    }

    // a client with a secret must send the right one
    for (const [secret, status] of [[undefined, 401], ['x'.repeat(40), 401], [SECRET_8, 200]] as const) {
      const { p, verifier } = params({ client_id: '8' });
      const code = await codeFor(p);
      const body: Record<string, unknown> = { grant_type: 'authorization_code', client_id: '8', code_verifier: verifier, redirect_uri: p.redirect_uri, code };
      if (secret !== undefined) body.client_secret = secret;
      assert.equal((await exchange(body)).status, status, `secret ${secret}`);
    }

    const { p, verifier } = params();
    const code = await codeFor(p);
    const body = { grant_type: 'authorization_code', client_id: '7', code_verifier: verifier, redirect_uri: p.redirect_uri, code };
    assert.equal((await exchange(body)).status, 200);
    assert.equal((await exchange(body)).status, 400);
  });
});

describe('tokens', () => {
  test('the refresh rotates the pair: the old refresh and access tokens stop working', async () => {
    const server = await start();
    try {
      const first = await login(server.url, ANNA);
      const refresh = (token: string, bearer?: string) =>
        client(server.url, bearer).post('/api/v2/oauth/token', {
          refresh_token: token,
          grant_type: 'refresh_token',
          client_secret: '',
          client_id: '',
        });
      const next = await refresh(first.refresh_token, first.access_token);
      assert.equal(next.status, 200);
      const pair = next.body.data;
      assert.ok(pair.access_token && pair.refresh_token);
      assert.notEqual(pair.access_token, first.access_token);

      assert.equal((await refresh(first.refresh_token)).status, 401);
      assert.equal((await client(server.url, first.access_token).get('/api/v2/profile')).status, 401);
      const profile = await client(server.url, pair.access_token).get('/api/v2/profile');
      assert.equal(profile.status, 200);
      // the same session goes on
      assert.equal(profile.body.data.session.id, first.session_id);
      assert.equal((await refresh(pair.refresh_token)).status, 200);
    } finally {
      await server.close();
    }
  });

  test('an access token past its lifetime is refused with 401, by the API and the socket; the refresh still works', async () => {
    const server = await start({ accessTokenTtlSeconds: 0 });
    try {
      const pair = await login(server.url, ANNA);
      assert.equal((await client(server.url, pair.access_token).get('/api/v2/profile')).status, 401);
      assert.equal((await client(server.url, pair.access_token).get('/api/v3/chats/all')).status, 401);
      const ws = await socket(server.url);
      ws.send('Auth', { token: pair.access_token });
      assert.deepEqual(await ws.waitFor((f) => f.event === 'Auth'), { event: 'Auth', success: false });
      ws.close();
      // the refresh comes with the expired bearer and must not be refused for it
      const next = await client(server.url, pair.access_token).post('/api/v2/oauth/token', {
        refresh_token: pair.refresh_token,
        grant_type: 'refresh_token',
        client_secret: '',
        client_id: '',
      });
      assert.equal(next.status, 200);
    } finally {
      await server.close();
    }
  });

  test('expiring a viewer’s tokens from the control surface gives 401 until the refresh', async () => {
    const server = await start();
    try {
      const pair = await login(server.url, ANNA);
      const other = await login(server.url, 2);
      const api = client(server.url, pair.access_token);
      assert.equal((await api.get('/api/v2/profile')).status, 200);
      assert.equal((await client(server.url).post('/test/expire-tokens', { user: ANNA })).body.expired, 1);
      assert.equal((await api.get('/api/v2/profile')).status, 401);
      assert.equal((await client(server.url, other.access_token).get('/api/v2/profile')).status, 200);
    } finally {
      await server.close();
    }
  });

  test('sign-out ends the session: its tokens are refused', async () => {
    const server = await start();
    try {
      const pair = await login(server.url, ANNA);
      const keep = await login(server.url, ANNA);
      const api = client(server.url, pair.access_token);
      const sessions = await api.get('/api/v2/sessions/all');
      const ids = (list: any[]) => list.map((s: any) => s.id);
      assert.ok(ids(sessions.body.data).includes(pair.session_id) && ids(sessions.body.data).includes(keep.session_id));
      assert.deepEqual(sessions.body.data.filter((s: any) => s.is_current).map((s: any) => s.id), [pair.session_id]);
      assert.equal((await api.post('/api/v2/logout')).status, 200);
      assert.equal((await api.get('/api/v2/profile')).status, 401);
      const refresh = await client(server.url).post('/api/v2/oauth/token', { refresh_token: pair.refresh_token, grant_type: 'refresh_token' });
      assert.equal(refresh.status, 401);
      // another device's session ends from the devices dialog
      const other = client(server.url, keep.access_token);
      const left = ids((await other.get('/api/v2/sessions/all')).body.data);
      assert.ok(left.includes(keep.session_id) && !left.includes(pair.session_id));
    } finally {
      await server.close();
    }
  });
});
