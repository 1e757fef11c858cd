import { createElement } from 'react';
import { act, render } from '@testing-library/react';
import { QueryClientProvider } from '@tanstack/react-query';
import { startHttpServer, type Reply, type SeenRequest } from '../../tests/unit/support/http-server';
import { startWsServer } from '../../tests/unit/support/ws-server';
import { WebSocket as NodeWebSocket } from 'ws';

// The page's real client, store and socket, pointed at local servers.
async function load(refreshReply: Reply) {
  const http = await startHttpServer((req: SeenRequest): Reply => {
    if (req.path === '/api/v2/oauth/token') return refreshReply;
    return req.auth === 'Bearer new-access' ? { status: 200, body: { data: { ok: true } } } : { status: 401 };
  });
  const ws = await startWsServer();
  vi.stubEnv('VITE_API_BASE', http.url);
  vi.stubEnv('VITE_SOCKET_URL', ws.url);
  // jsdom's own socket does not run under the test runner; a Node one stands in for the browser's.
  vi.stubGlobal('WebSocket', NodeWebSocket);
  vi.resetModules();
  localStorage.setItem('viewer_storage', JSON.stringify({ tokens: { access_token: 'old-access', refresh_token: 'old-refresh' }, viewer: { id: 1 } }));
  (await import('@/app/wiring')).wireCore();
  const client = await import('@/shared/lib/axios-client');
  const { viewerStore } = await import('@/entities/viewer');
  const { getSocketConnection } = await import('@/shared/hooks/use-web-socket');
  const reload = vi.fn();
  client.pageControl.reload = reload;
  const signedOut = vi.fn();
  client.axiosClient.onSignedOut(signedOut);
  return { http, ws, client, viewerStore, reload, signedOut, getSocketConnection };
}

// The modules' first transform is slow, and slower still on a busy machine: done once here, with
// its own limit, so that each test's fresh import below only evaluates them again.
beforeAll(async () => {
  await Promise.all([
    import('@/app/wiring'),
    import('@/shared/lib/axios-client'),
    import('@/entities/viewer'),
    import('@/entities/chat'),
    import('@/shared/hooks/use-web-socket'),
    import('@/shared/configs/query-client'),
    import('@/app/providers/main'),
  ]);
  vi.resetModules();
  localStorage.clear();
}, 120_000);

const stored = () => JSON.parse(localStorage.getItem('viewer_storage') ?? 'null');

let cleanup: (() => Promise<void>)[] = [];
afterEach(async () => {
  await Promise.all(cleanup.map((c) => c()));
  cleanup = [];
  vi.unstubAllEnvs();
  vi.unstubAllGlobals();
  localStorage.clear();
});

describe('the page client', () => {
  it('stores refreshed tokens and re-authenticates the socket with them', async () => {
    const t = await load({ status: 200, body: { data: { access_token: 'new-access', refresh_token: 'new-refresh' } } });
    cleanup.push(t.http.close, t.ws.close, async () => t.getSocketConnection().socket.close());
    await expect(t.client.axiosClient.get('/api/v2/profile')).resolves.toMatchObject({ status: 200 });
    expect(stored()).toEqual({ tokens: { access_token: 'new-access', refresh_token: 'new-refresh' }, viewer: { id: 1 } });
    await vi.waitFor(() => expect(t.ws.connections[0]?.frames.length).toBeGreaterThan(0));
    const auths = t.ws.connections[0].frames.filter((f) => f.event === 'Auth');
    expect(auths.map((f) => f.data.token)).toEqual(auths.map(() => 'new-access'));
    expect(t.reload).not.toHaveBeenCalled();
  });

  it('a failed refresh clears the stored tokens and the account, runs the sign-out hooks and reloads', async () => {
    const t = await load({ status: 401 });
    cleanup.push(t.http.close, t.ws.close);
    await expect(t.client.axiosClient.get('/api/v2/profile')).rejects.toMatchObject({ response: { status: 401 } });
    expect(stored()).toEqual({});
    expect(t.viewerStore.getState().tokens.value).toBeNull();
    expect(t.viewerStore.getState().viewer.value).toBeNull();
    expect(t.signedOut).toHaveBeenCalledOnce();
    expect(t.reload).toHaveBeenCalledOnce();
    expect(t.signedOut.mock.invocationCallOrder[0]).toBeLessThan(t.reload.mock.invocationCallOrder[0]);
  });
});

describe('the page socket after a reconnection', () => {
  it("renews the open chat's listening after the new connection's Auth and fetches what was missed", async () => {
    const t = await load({ status: 401 });
    cleanup.push(t.http.close, t.ws.close, async () => t.getSocketConnection().socket.close());
    window.history.pushState({}, '', '/chats/all/chat/5');
    const { chatStore } = await import('@/entities/chat');
    chatStore.getState().chatSubscription.set(5);
    const { queryClient } = await import('@/shared/configs/query-client');
    (await import('@/app/wiring')).startSocket(queryClient);
    await vi.waitFor(() => expect(t.ws.connections[0]?.signedIn).toBe(true));
    const invalidate = vi.spyOn(queryClient, 'invalidateQueries');

    t.ws.dropAll();
    await vi.waitFor(() => expect(t.ws.connections[1]?.frames.map((f) => f.event)).toEqual(['Auth', 'ChatListenersUpdated']), {
      timeout: 12000,
    });
    expect(t.ws.connections[1].frames[1].data).toEqual({ sub: 5 });
    expect(t.ws.connections[1].dropped).toEqual([]);
    const keys = invalidate.mock.calls.map((c) => JSON.stringify(c[0]?.queryKey));
    expect(keys).toEqual(
      expect.arrayContaining([JSON.stringify(['get-messages', 5]), JSON.stringify(['get-chats']), JSON.stringify(['get-total-pending-messages'])]),
    );
    window.history.pushState({}, '', '/');
  }, 20000);
});

describe('the page socket at its first connection', () => {
  it('asks again what this page fetched before it, and nothing restored or never fetched', async () => {
    const t = await load({ status: 401 });
    cleanup.push(t.http.close, t.ws.close, async () => t.getSocketConnection().socket.close());
    window.history.pushState({}, '', '/chats/all/chat/5');
    const { queryClient } = await import('@/shared/configs/query-client');
    const now = Date.now();
    const entries: [string, unknown[], number | null][] = [
      ['fetched here', ['get-messages', 5], now],
      ['a list fetched here', ['get-chats', 'all'], now],
      ['restored from the last run', ['get-total-pending-messages'], now - 86_400_000],
      ['another chat', ['get-messages', 6], now],
    ];
    for (const [, key, at] of entries) if (at !== null) queryClient.setQueryData(key, { pages: [] }, { updatedAt: at });
    (await import('@/app/wiring')).startSocket(queryClient);
    await vi.waitFor(() => expect(t.ws.connections[0]?.signedIn).toBe(true));
    await vi.waitFor(() => expect(queryClient.getQueryState(['get-messages', 5])?.isInvalidated).toBe(true));
    const invalidated = entries.filter(([, key]) => queryClient.getQueryState(key)?.isInvalidated).map(([what]) => what);
    expect(invalidated).toEqual(['fetched here', 'a list fetched here']);
    window.history.pushState({}, '', '/');
  }, 20000);
});

describe('tokens written by another window', () => {
  it('are taken over without writing back; gone tokens sign this window out too', async () => {
    const t = await load({ status: 401 });
    cleanup.push(t.http.close, t.ws.close);
    const wiring = await import('@/app/wiring');
    const fresh = { access_token: 'new-access', refresh_token: 'new-refresh' };
    localStorage.setItem('viewer_storage', JSON.stringify({ tokens: fresh, viewer: { id: 1 } }));
    window.dispatchEvent(new StorageEvent('storage', { key: 'viewer_storage' }));
    expect(t.viewerStore.getState().tokens.value).toEqual(fresh);
    // the next request carries what the other window stored
    await expect(t.client.axiosClient.get('/api/v2/profile')).resolves.toMatchObject({ status: 200 });
    expect(t.http.seen.filter((r) => r.path === '/api/v2/oauth/token')).toEqual([]);

    // the other window signed out, and this one's profile answer lands after that
    localStorage.setItem('viewer_storage', JSON.stringify({}));
    wiring.adoptStoredTokens();
    expect(t.viewerStore.getState().tokens.value).toBeNull();
    expect(t.viewerStore.getState().viewer.value).toBeNull();
    const { MainProvider } = await import('@/app/providers/main');
    const { queryClient } = await import('@/shared/configs/query-client');
    queryClient.setQueryData(['get-viewer'], { status: 200, data: { data: { user: { id: 1, nickname: 'anna' }, session: { id: 's1' } } } });
    render(createElement(QueryClientProvider, { client: queryClient }, createElement(MainProvider, null, 'app')));
    await act(async () => {});
    expect(stored()).toEqual({});
    expect(t.viewerStore.getState().viewer.value).toBeNull();
  });
});
