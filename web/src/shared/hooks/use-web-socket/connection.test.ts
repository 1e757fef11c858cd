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
  it('holds frames sent while connecting and sends them before "Auth"', async () => {
    const c = connect(() => TOKEN);
    expect(c.readyState).toBe(0);
    c.sendMessage('ChatListenersUpdated', { chat_ids: [1] });
    c.sendMessage('Typing', { chat_id: 1 });
    await vi.waitFor(() => expect(events(0)).toEqual(['ChatListenersUpdated', 'Typing', 'Auth']));
    expect(server.connections[0].frames[2]).toEqual({ event: 'Auth', data: { token: TOKEN } });
  });

  it('sends frames queued while down at the next opening, then "Auth" with the token held then', async () => {
    let token = TOKEN;
    const c = connect(() => token);
    await vi.waitFor(() => expect(events(0)).toEqual(['Auth']));
    // Sent while the socket is closed, before the retry.
    c.socket.addEventListener('close', () => {
      expect(c.readyState).toBe(3);
      c.sendMessage('MessageRead', { chat_id: 3, message_id: 9 });
      token = 'access-secret-2';
    });
    server.dropAll();
    await vi.waitFor(() => expect(events(1)).toEqual(['MessageRead', 'Auth']));
    expect(server.connections[1].frames[1].data.token).toBe('access-secret-2');
  });

  it('sends no "Auth" without a token', async () => {
    const c = connect(() => null);
    c.sendMessage('Ping', {});
    await vi.waitFor(() => expect(events(0)).toEqual(['Ping']));
    await vi.waitFor(() => expect(c.readyState).toBe(1));
    c.sendMessage('Typing', {});
    await vi.waitFor(() => expect(events(0)).toEqual(['Ping', 'Typing']));
  });

  it('parses incoming frames; a bad frame or a failing listener costs only that frame', async () => {
    const c = connect(() => TOKEN);
    const seen: string[] = [];
    c.onMessage((f) => {
      if (f.event === 'Explode') throw new Error('handler failed');
      seen.push(`first:${f.event}`);
    });
    c.onMessage((f) => seen.push(`second:${f.event}`));
    await vi.waitFor(() => expect(server.connections).toHaveLength(1));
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
    c.sendMessage('Auth', { token: 'access-secret-3' });
    await vi.waitFor(() => expect(events(0)).toEqual(['Auth', 'Auth']));
    server.connections[0].socket.send(JSON.stringify({ event: 'Echo', data: { access_token: 'access-secret-4' } }));
    await vi.waitFor(() => expect(logs.some((l) => l[0] === 'socket-event')).toBe(true));
    const printed = JSON.stringify(logs);
    expect(printed).toContain('Auth');
    expect(printed).not.toMatch(/access-secret/);
  });
});
