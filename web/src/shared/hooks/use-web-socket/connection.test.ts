// @vitest-environment node
import { WebSocket } from 'ws';
import { createSocketConnection, type SocketConnection } from './connection';
import { startWsServer } from '../../../../tests/unit/support/ws-server';

type Server = Awaited<ReturnType<typeof startWsServer>>;

const TOKEN = 'access-secret-1';
let server: Server;
let conn: SocketConnection | undefined;
let logs: unknown[][];

beforeEach(async () => {
  server = await startWsServer();
  logs = [];
});
afterEach(async () => {
  conn?.socket.close();
  conn = undefined;
  await server.close();
});

function connect(getToken: () => string | null) {
  const logger = { log: (...a: unknown[]) => logs.push(a), error: (...a: unknown[]) => logs.push(['error', ...a]) };
  conn = createSocketConnection({
    url: server.url,
    getToken,
    WebSocket,
    logger,
    reconnect: { minReconnectionDelay: 5, maxReconnectionDelay: 20 },
  });
  return conn;
}

const events = (i: number) => server.connections[i]?.frames.map((f) => f.event) ?? [];

describe('socket', () => {
  it('holds frames sent while connecting until "Auth" has succeeded, so the server takes them', async () => {
    const c = connect(() => TOKEN);
    expect(c.readyState).toBe(0);
    c.sendMessage('ChatListenersUpdated', { sub: 1 });
    c.sendMessage('Typing', { chat_id: 1 });
    await vi.waitFor(() => expect(events(0)).toEqual(['Auth', 'ChatListenersUpdated', 'Typing']));
    expect(server.connections[0].frames[0]).toEqual({ event: 'Auth', data: { token: TOKEN } });
    expect(server.connections[0].dropped).toEqual([]);
  });

  it('keeps the queue while "Auth" is refused and sends it after a later "Auth" succeeds', async () => {
    await server.close();
    server = await startWsServer({ accepts: (t) => t === 'access-secret-2' });
    const c = connect(() => TOKEN);
    c.sendMessage('MessageRead', { chat_id: 3, message_id: 9 });
    await vi.waitFor(() => expect(server.connections[0]?.frames.map((f) => f.event)).toEqual(['Auth']));
    await vi.waitFor(() => expect(c.readyState).toBe(1));
    // the refresh's new token signs the same connection in
    c.sendMessage('Auth', { token: 'access-secret-2' });
    await vi.waitFor(() => expect(events(0)).toEqual(['Auth', 'Auth', 'MessageRead']));
    expect(server.connections[0].dropped).toEqual([]);
  });

  it('sends frames queued while down after the next opening\'s "Auth", with the token held then, and says it is back', async () => {
    let token = TOKEN;
    const c = connect(() => token);
    const ready: boolean[] = [];
    c.onReady(({ reconnected }) => ready.push(reconnected));
    await vi.waitFor(() => expect(events(0)).toEqual(['Auth']));
    await vi.waitFor(() => expect(ready).toEqual([false]));
    // Sent while the socket is closed, before the retry.
    c.socket.addEventListener('close', () => {
      expect(c.readyState).toBe(3);
      c.sendMessage('MessageRead', { chat_id: 3, message_id: 9 });
      token = 'access-secret-2';
    });
    server.dropAll();
    await vi.waitFor(() => expect(events(1)).toEqual(['Auth', 'MessageRead']));
    expect(server.connections[1].frames[0].data.token).toBe('access-secret-2');
    await vi.waitFor(() => expect(ready).toEqual([false, true]));
  });

  it('without a token sends no "Auth" and lets frames go once open', async () => {
    const c = connect(() => null);
    c.sendMessage('Ping', {});
    await vi.waitFor(() => expect(server.connections[0]?.dropped.map((f) => f.event)).toEqual(['Ping']));
    c.sendMessage('Typing', {});
    await vi.waitFor(() => expect(server.connections[0].dropped.map((f) => f.event)).toEqual(['Ping', 'Typing']));
    expect(events(0)).toEqual([]);
  });

  it('parses incoming frames; a bad frame or a failing listener costs only that frame', async () => {
    const c = connect(() => TOKEN);
    const seen: string[] = [];
    c.onMessage((f) => {
      if (f.event === 'Explode') throw new Error('handler failed');
      seen.push(`first:${f.event}`);
    });
    c.onMessage((f) => seen.push(`second:${f.event}`));
    await vi.waitFor(() => expect(c.ready).toBe(true));
    seen.length = 0;
    logs.length = 0;
    const s = server.connections[0].socket;
    s.send(JSON.stringify({ event: 'MessageCreated', data: { message: { id: 1 } } }));
    s.send('{not json');
    s.send(JSON.stringify({ event: 'Explode', data: {} }));
    s.send(JSON.stringify({ event: 'Auth', success: true }));
    await vi.waitFor(() => expect(seen).toContain('second:Auth'));
    expect(seen).toEqual(['first:MessageCreated', 'second:MessageCreated', 'second:Explode', 'first:Auth', 'second:Auth']);
    expect(logs.filter((l) => l[0] === 'socket-event').map((l) => (l[1] as any).event)).toEqual([
      'MessageCreated',
      'Explode',
      'Auth',
    ]);
    expect(logs.filter((l) => l[0] === 'error')).toHaveLength(2);
  });

  it('never prints a token', async () => {
    const c = connect(() => TOKEN);
    await vi.waitFor(() => expect(c.ready).toBe(true));
    c.sendMessage('Auth', { token: 'access-secret-3' });
    await vi.waitFor(() => expect(events(0)).toEqual(['Auth', 'Auth']));
    server.connections[0].socket.send(JSON.stringify({ event: 'Echo', data: { access_token: 'access-secret-4' } }));
    await vi.waitFor(() => expect(logs.some((l) => l[0] === 'socket-event')).toBe(true));
    const printed = JSON.stringify(logs);
    expect(printed).toContain('Auth');
    expect(printed).not.toMatch(/access-secret/);
  });
});
