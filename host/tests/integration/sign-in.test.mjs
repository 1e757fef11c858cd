// The whole sign-in inside the desktop program: its own origin and client, the backend's page,
// the return to the program and the chat list.
import { test, after, before } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import path from 'node:path';
import { startDisplay, startHost, waitFor, connectPage } from './lib.mjs';

// The embedded client of a local build talks to the development backend at this address.
const BACKEND_PORT = 8765;
const backendDir = path.resolve(import.meta.dirname, '../../../dev-backend');

let display;
let host;
let backend;

async function startBackend() {
  const child = spawn(process.execPath, ['--import', 'tsx', 'src/main.ts'], {
    cwd: backendDir,
    env: { ...process.env, PORT: String(BACKEND_PORT), TEST_CONTROL: '1' },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let log = '';
  await new Promise((resolve, reject) => {
    child.stdout.on('data', (d) => {
      log += d;
      if (log.includes('dev backend on')) resolve();
    });
    child.stderr.on('data', (d) => (log += d));
    child.on('exit', (code) => reject(new Error(`development backend exited ${code} (is port ${BACKEND_PORT} taken?):\n${log}`)));
  });
  return child;
}

// Other suites on this machine use the same port for a while: wait for it rather than fail.
async function startBackendWhenFree() {
  const end = Date.now() + 10 * 60000;
  for (;;) {
    try {
      return await startBackend();
    } catch (e) {
      if (!/EADDRINUSE/.test(String(e.message)) || Date.now() > end) throw e;
      await new Promise((r) => setTimeout(r, 2000));
    }
  }
}

before(async () => {
  backend = await startBackendWhenFree();
  display = await startDisplay();
  host = await startHost({ display: display.display });
});
after(async () => {
  await host?.stop();
  await display?.stop();
  backend?.kill('SIGTERM');
});

test('signs in through the backend page and lands on the chat list', async () => {
  // the window leaves for the authorization page as the desktop client
  const login = await connectPage(host, (t) => t.url.includes('/oauth/authorize?'), 60000);
  const authorize = new URL(login.target.url);
  assert.equal(authorize.searchParams.get('client_id'), '10');
  assert.equal(authorize.searchParams.get('redirect_uri'), 'tolvek://localhost/callback');
  await waitFor('demo users', () => login.evaluate(`!!document.querySelector('button[data-user-id="1"]')`));
  await login.evaluate(`document.querySelector('button[data-user-id="1"]').click(), true`);
  login.close();

  const app = await connectPage(host, (t) => t.url.startsWith('tolvek://localhost/chats/all'), 60000);
  const items = await waitFor('navigation bar', () =>
    app.evaluate(`(() => { const nav = document.querySelector('nav[aria-label="Навигация"]'); return nav && [...nav.querySelectorAll('button')].map((b) => b.textContent.replace(/\\d+\\+?$/, '')); })()`),
  );
  // inside the program the bar has no sign-out item
  assert.deepEqual(items, ['Контакты', 'Сообщения', 'Профиль']);
  const stored = await app.evaluate(`JSON.parse(localStorage.getItem('viewer_storage')).tokens.access_token.length > 0`);
  assert.equal(stored, true);
  app.close();
});

test('after the sign-in the chat list of the program is the viewer\'s, and a chat opens from it', async () => {
  const app = await connectPage(host, (t) => t.url.startsWith('tolvek://localhost/chats/all'), 60000);
  const expected = await (await fetch(`http://localhost:${BACKEND_PORT}/test/chats?user=1`)).json();
  const names = await waitFor('the first page of chats', () =>
    app.evaluate(`(() => {
      const list = document.querySelector('[data-testid="chats-list"]');
      if (!list || list.getAttribute('aria-busy') !== 'false') return null;
      const cards = [...list.querySelectorAll('[data-testid="chat-card"]')].map((c) => c.getAttribute('aria-label'));
      return cards.length >= 16 ? cards : null;
    })()`),
  );
  // the bot card first, then a page of the viewer's own chats
  assert.equal(names[0], 'ChatGPT');
  assert.equal(names.length, 16);
  const theirs = new Set(expected.chats.map((c) => c.name));
  for (const name of names.slice(1)) assert.ok(theirs.has(name), `${name} is one of the viewer's chats`);

  // the bot's picture comes from the program's own files
  const picture = await waitFor('the bot picture', () =>
    app.evaluate(`(() => { const img = document.querySelector('[data-chat-id="0.1"] img'); return img && img.complete && img.naturalWidth > 0 ? img.src : null; })()`),
  );
  assert.match(picture, /^tolvek:\/\/localhost\/static\/media\/1-15-10\./);

  await app.evaluate(`document.querySelector('[data-testid="chat-card"][aria-label="Иван Петров"]').click(), true`);
  const header = await waitFor('the chat header', () =>
    app.evaluate(`document.querySelector('[data-testid="chat-header"]')?.textContent || null`),
  );
  assert.match(header, /Иван Петров/);
  const url = await app.evaluate('location.pathname');
  assert.match(url, /^\/chats\/all\/chat\/\d+$/);
  app.close();
});
