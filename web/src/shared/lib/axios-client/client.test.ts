// @vitest-environment node
import { inspect } from 'node:util';
import { createAxiosClient, type AuthTokens } from './client';
import { startHttpServer, type Reply, type SeenRequest } from '../../../../tests/unit/support/http-server';

const OLD = 'old-access-secret';
const NEW = 'new-access-secret';

type Server = Awaited<ReturnType<typeof startHttpServer>>;

/** Protected paths answer 401 unless they carry the new token; the refresh answer is the test's choice. */
function backend(refreshReply: () => Reply | Promise<Reply>) {
  return (req: SeenRequest): Reply | Promise<Reply> => {
    if (req.path === '/api/v2/oauth/token') return refreshReply();
    if (req.path === '/api/boom') return { status: 500, body: { message: 'no' } };
    if (req.path === '/api/always-401') return { status: 401 };
    return req.auth === `Bearer ${NEW}` ? { status: 200, body: { data: { path: req.path } } } : { status: 401 };
  };
}

function makeClient(server: Server, tokens: AuthTokens | null = { access_token: OLD, refresh_token: 'refresh-secret' }) {
  const state = { tokens, auth: [] as string[], reloads: 0, signedOut: 0 };
  const client = createAxiosClient({
    baseURL: () => server.url,
    getTokens: () => state.tokens,
    setTokens: (t) => (state.tokens = t),
    clearTokens: () => (state.tokens = null),
    sendAuth: (t) => state.auth.push(t),
    refreshClient: () => ({ client_id: '7', client_secret: '' }),
    reload: () => state.reloads++,
  });
  client.onSignedOut(() => {
    state.signedOut++;
  });
  return { client, state };
}

const consoleSpies = () => (['log', 'info', 'warn', 'error', 'debug'] as const).map((m) => vi.spyOn(console, m));

let servers: Server[] = [];
const serve = async (answer: Parameters<typeof startHttpServer>[0]) => {
  const s = await startHttpServer(answer);
  servers.push(s);
  return s;
};
afterEach(async () => {
  await Promise.all(servers.map((s) => s.close()));
  servers = [];
  vi.restoreAllMocks();
});

describe('token refresh', () => {
  it('three simultaneous 401s make one refresh and three replays', async () => {
    let releaseRefresh!: () => void;
    const refreshHeld = new Promise<void>((r) => (releaseRefresh = r));
    const server = await serve(
      backend(async () => {
        await refreshHeld;
        return { status: 200, body: { data: { access_token: NEW, refresh_token: 'refresh-2' } } };
      }),
    );
    const { client, state } = makeClient(server);
    const calls = Promise.all(['/api/a', 'api/b', '/api/c'].map((p) => client.get(p)));
    await vi.waitFor(() => expect(server.seen.filter((r) => r.auth === `Bearer ${OLD}`)).toHaveLength(4), { timeout: 15000 });
    releaseRefresh();
    const results = await calls;

    expect(results.map((r) => [r.status, r.data.data.path])).toEqual([
      [200, '/api/a'],
      [200, '/api/b'],
      [200, '/api/c'],
    ]);
    const refreshes = server.seen.filter((r) => r.path === '/api/v2/oauth/token');
    expect(refreshes).toHaveLength(1);
    // The refresh carries the expired bearer and its fields in a fixed order.
    expect(refreshes[0].auth).toBe(`Bearer ${OLD}`);
    expect(Object.entries(JSON.parse(refreshes[0].body))).toEqual([
      ['refresh_token', 'refresh-secret'],
      ['grant_type', 'refresh_token'],
      ['client_secret', ''],
      ['client_id', '7'],
    ]);
    expect(server.seen.filter((r) => r.auth === `Bearer ${NEW}`).map((r) => r.path).sort()).toEqual(['/api/a', '/api/b', '/api/c']);
    expect(state.tokens).toEqual({ access_token: NEW, refresh_token: 'refresh-2' });
    expect(state.auth).toEqual([NEW]);
    expect(client.refreshing).toBe(false);
  });

  it.each([
    ['answered 401', { status: 401 }],
    ['answered without data', { status: 200, body: { access_token: NEW } }],
    ['answered with empty data', { status: 200, body: { data: {} } }],
    ['answered 500', { status: 500 }],
    ['cut off', 'hang-up'],
  ] as [string, Reply][])('a refresh %s signs out and the waiting calls reject', async (_, reply) => {
    const server = await serve(backend(() => reply));
    const { client, state } = makeClient(server);
    const outcomes = await Promise.allSettled([client.get('/api/a'), client.post('/api/b', { x: 1 })]);

    expect(outcomes.map((o) => o.status)).toEqual(['rejected', 'rejected']);
    expect((outcomes[0] as PromiseRejectedResult).reason.response.status).toBe(401);
    expect(server.seen.filter((r) => r.path === '/api/v2/oauth/token')).toHaveLength(1);
    expect(state.tokens).toBeNull();
    expect(state.signedOut).toBe(1);
    expect(state.reloads).toBe(1);
    expect(state.auth).toEqual([]);
  });

  it('a replayed call answered 401 again fails with it and keeps the tokens', async () => {
    const server = await serve(backend(() => ({ status: 200, body: { data: { access_token: NEW, refresh_token: 'r2' } } })));
    const { client, state } = makeClient(server);
    await expect(client.get('/api/always-401')).rejects.toMatchObject({ response: { status: 401 } });
    expect(server.seen.map((r) => r.path)).toEqual(['/api/always-401', '/api/v2/oauth/token', '/api/always-401']);
    expect(state.tokens?.access_token).toBe(NEW);
    expect(state.reloads).toBe(0);
  });

  it('a 401 after a finished refresh is replayed with the new token without another refresh', async () => {
    const server = await serve(backend(() => ({ status: 200, body: { data: { access_token: NEW, refresh_token: 'r2' } } })));
    const { client, state } = makeClient(server);
    await client.get('/api/a');
    // A call sent with the old token whose 401 arrives late.
    state.tokens = { access_token: OLD, refresh_token: 'r2' };
    const late = client.get('/api/late');
    state.tokens = { access_token: NEW, refresh_token: 'r2' };
    await expect(late).resolves.toMatchObject({ status: 200 });
    expect(server.seen.filter((r) => r.path === '/api/v2/oauth/token')).toHaveLength(1);
  });

  it.each([
    ['no tokens held', null, '/api/a', 401],
    ['another status', { access_token: OLD, refresh_token: 'r' }, '/api/boom', 500],
  ])('passes the error on unchanged with %s', async (_, tokens, path, status) => {
    const server = await serve(backend(() => ({ status: 200, body: { data: { access_token: NEW, refresh_token: 'r' } } })));
    const { client } = makeClient(server, tokens);
    await expect(client.get(path)).rejects.toMatchObject({ response: { status } });
    expect(server.seen.map((r) => r.path)).toEqual([path]);
  });

  it('passes a failure without an answer on unchanged', async () => {
    const server = await serve(() => 'hang-up');
    const { client, state } = makeClient(server);
    const error = await client.get('/api/a').catch((e) => e);
    expect(error.isAxiosError).toBe(true);
    expect(error.response).toBeUndefined();
    expect(state.tokens?.access_token).toBe(OLD);
  });
});

describe('several windows sharing one stored session', () => {
  /** A backend that rotates the refresh token: each one works once. */
  function rotating() {
    let generation = 1;
    const refreshes: string[] = [];
    const handler = async (req: SeenRequest): Promise<Reply> => {
      if (req.path === '/api/v2/oauth/token') {
        const sent = JSON.parse(req.body).refresh_token;
        refreshes.push(sent);
        // slow enough that both windows' 401s are in before it answers
        await new Promise((r) => setTimeout(r, 30));
        if (sent !== `refresh-${generation}`) return { status: 401 };
        generation += 1;
        return { status: 200, body: { data: { access_token: `access-${generation}`, refresh_token: `refresh-${generation}` } } };
      }
      return req.auth === `Bearer access-${generation}` ? { status: 200, body: { data: { ok: true } } } : { status: 401 };
    };
    return { handler, refreshes };
  }

  /** One shared token store, like local storage; one lock, like the origin's Web Lock. */
  function windows(server: Server, count: number) {
    const shared = { tokens: { access_token: 'access-0', refresh_token: 'refresh-1' } as AuthTokens | null };
    let chain: Promise<unknown> = Promise.resolve();
    const exclusive = <T,>(run: () => Promise<T>) => {
      const next = chain.then(run);
      chain = next.catch(() => undefined);
      return next;
    };
    return Array.from({ length: count }, () => {
      const state = { reloads: 0 };
      const client = createAxiosClient({
        baseURL: () => server.url,
        getTokens: () => shared.tokens,
        setTokens: (t) => (shared.tokens = t),
        clearTokens: () => (shared.tokens = null),
        sendAuth: () => undefined,
        refreshClient: () => ({ client_id: '7', client_secret: '' }),
        reload: () => state.reloads++,
        exclusive,
      });
      return { client, state, shared };
    });
  }

  it('two windows meeting 401 at once refresh once and both keep working', async () => {
    const backendRules = rotating();
    const server = await serve(backendRules.handler);
    const [a, b] = windows(server, 2);
    const results = await Promise.all([a.client.get('/api/x'), b.client.get('/api/y')]);
    expect(results.map((r) => r.status)).toEqual([200, 200]);
    expect(backendRules.refreshes).toEqual(['refresh-1']);
    expect([a.state.reloads, b.state.reloads]).toEqual([0, 0]);
    expect(a.shared.tokens).toEqual({ access_token: 'access-2', refresh_token: 'refresh-2' });
  });
});

describe('answers of other origins', () => {
  it('a 401 from another service is passed on and neither refreshes nor signs out', async () => {
    const own = await serve(backend(() => ({ status: 200, body: { data: { access_token: NEW, refresh_token: 'r2' } } })));
    const other = await serve(() => ({ status: 401 }));
    const { client, state } = makeClient(own);
    await expect(client.get(`${other.url}/api/elsewhere`)).rejects.toMatchObject({ response: { status: 401 } });
    expect(own.seen).toEqual([]);
    expect(state).toMatchObject({ reloads: 0, signedOut: 0, tokens: { access_token: OLD } });
  });
});

describe('requests', () => {
  const ok = (req: SeenRequest): Reply =>
    req.path === '/api/boom' ? { status: 500 } : { status: 200, body: { data: { path: req.path, query: req.query, body: req.body } } };

  it('joins paths with one slash and sends JSON bodies, also with DELETE', async () => {
    const server = await serve(ok);
    const { client } = makeClient(server, { access_token: NEW, refresh_token: 'r' });
    const a = await client.post('api/v2/oauth/token', { a: 1 });
    const b = await client.post('/api/v2/oauth/token', { a: 1 });
    expect(a.data).toEqual(b.data);
    const del = await client.delete('/api/v2/sessions/by-ids', { session_ids: ['s1'] });
    expect(JSON.parse(del.data.data.body)).toEqual({ session_ids: ['s1'] });
    const q = await client.get('/api/list', { params: { page: 2, per_page: 20, skip: null, gone: undefined } });
    expect(q.data.data.query).toBe('page=2&per_page=20');
    expect(server.seen.every((r) => r.accept === 'application/json' && r.auth === `Bearer ${NEW}`)).toBe(true);
  });

  it('sends the bearer token only to the backend itself and never prints it', async () => {
    const spies = consoleSpies();
    const own = await serve(ok);
    const other = await serve(ok);
    const { client } = makeClient(own, { access_token: NEW, refresh_token: 'refresh-secret' });
    await client.get(`${own.url}/api/absolute`);
    await client.get(`${other.url}/elsewhere`);
    await client.get(`//${new URL(other.url).host}/scheme-relative`);
    // A caller printing a failed call's error prints no token either (its request object is the
    // browser's XHR, which holds no headers; what axios itself carries is the config).
    const failed = await client.get('/api/boom').catch((e) => e);
    console.error(failed.toJSON());
    expect(inspect([failed.config, failed.response.config], { depth: 8 })).not.toContain(NEW);
    expect(own.seen.map((r) => r.auth)).toEqual([`Bearer ${NEW}`, `Bearer ${NEW}`]);
    expect(other.seen.map((r) => r.auth)).toEqual([undefined, undefined]);
    const printed = spies.flatMap((s) => s.mock.calls).map((args) => inspect(args, { depth: 6 })).join('\n');
    expect(printed).not.toContain(NEW);
    expect(printed).not.toContain('refresh-secret');
  });

  it('sends no bearer header without a token', async () => {
    const server = await serve(ok);
    const { client } = makeClient(server, null);
    await client.get('/api/public');
    expect(server.seen[0].auth).toBeUndefined();
  });
});
