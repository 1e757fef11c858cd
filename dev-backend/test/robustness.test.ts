import assert from 'node:assert/strict';
import { mkdtempSync, writeFileSync } from 'node:fs';
import net from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { loadConfig } from '../src/config.ts';
import { startServer, type RunningServer } from '../src/server.ts';
import { ANNA, IVAN, client, login, socket, start } from './helpers.ts';

/** Sends raw bytes and gives back whatever the server answers before it closes (or 2 s pass). */
function raw(port: number, text: string): Promise<string> {
  return new Promise((resolve) => {
    const s = net.connect(port, '127.0.0.1', () => s.write(text));
    let got = '';
    s.on('data', (d) => (got += d.toString()));
    s.on('error', () => resolve(got));
    s.on('close', () => resolve(got));
    s.setTimeout(2000, () => s.destroy());
  });
}

describe('bad input never stops the server', () => {
  let server: RunningServer;
  let root: string;
  let unreadable: net.Server;
  before(async () => {
    root = mkdtempSync(path.join(tmpdir(), 'web-bad-'));
    writeFileSync(path.join(root, 'index.html'), '<div id="root"></div>');
    // a socket file passes the existence checks but cannot be opened as a file
    unreadable = net.createServer();
    await new Promise<void>((r) => unreadable.listen(path.join(root, 'broken.js'), r));
    server = await startServer({ ...loadConfig({}), port: 0, webRoot: root, testControl: true });
  });
  after(async () => {
    await server.close();
    unreadable.close();
  });

  for (const [name, target] of [
    ['an upgrade to an address that is not one', 'http://[/ws'],
    ['an upgrade to another path', '/elsewhere'],
  ] as const) {
    test(name, async () => {
      await raw(
        server.port,
        `GET ${target} HTTP/1.1\r\nHost: localhost\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n`,
      );
      const health = await client(server.url).get('/health');
      assert.equal(health.status, 200);
    });
  }

  test('a file that cannot be read answers an error and the server goes on', async () => {
    const r = await fetch(`${server.url}/broken.js`).catch(() => null);
    assert.notEqual(r?.status, 200);
    assert.equal((await client(server.url).get('/health')).status, 200);
  });
});

describe('presence after a session ends', () => {
  let server: RunningServer;
  before(async () => {
    server = await start();
  });
  after(async () => server.close());

  for (const [name, end] of [
    ['signing out', (base: string, token: string) => client(base, token).post('/api/v2/logout')],
    [
      'ending the session from another device',
      async (base: string, token: string, sessionId: string) => {
        const other = await login(base, ANNA);
        return client(base, other.access_token).delete('/api/v2/sessions/by-ids', { session_ids: [sessionId] });
      },
    ],
  ] as const) {
    test(`${name} takes the user offline for the peers`, async () => {
      const anna = await login(server.url, ANNA);
      const ivan = await login(server.url, IVAN);
      const peer = await socket(server.url, ivan.access_token);
      const own = await socket(server.url, anna.access_token);
      await peer.waitFor((f) => f.event === 'UserUpdated' && f.data.user_id === ANNA && f.data.updated_values.is_online === true);
      const mark = peer.frames.length;
      const answer = await end(server.url, anna.access_token, anna.session_id);
      assert.equal(answer.status, 200);
      const frame = await peer.waitFor((f) => f.event === 'UserUpdated' && f.data.user_id === ANNA, mark);
      assert.equal(frame.data.updated_values.is_online, false);
      own.close();
      peer.close();
    });
  }
});
