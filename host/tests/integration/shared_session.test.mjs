// The main window and a second window of the program share one session: when its access token
// expires, both keep working against the development backend, which rotates the refresh token.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import WebSocket from 'ws';
import { connectPage, openSignedIn, targets, waitFor, useDisplay } from './lib.mjs';

// The embedded client of a local build talks to the development backend at this address.
const BACKEND_PORT = 8765;
const BACKEND = `http://localhost:${BACKEND_PORT}`;


const control = async (p, body) => {
  const r = await fetch(`${BACKEND}${p}`, { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify(body) });
  assert.equal(r.status, 200, p);
  return r.json();
};

/** A second debugging connection to a page, for its events (the shared helper only answers calls). */
async function events(target) {
  const ws = new WebSocket(target.webSocketDebuggerUrl);
  await new Promise((resolve, reject) => {
    ws.once('open', resolve);
    ws.once('error', reject);
  });
  let id = 0;
  const seen = [];
  const waiting = [];
  const answers = new Map();
  ws.on('message', (data) => {
    const msg = JSON.parse(data.toString());
    if (msg.id && answers.has(msg.id)) {
      answers.get(msg.id)(msg);
      answers.delete(msg.id);
    }
    if (!msg.method) return;
    seen.push(msg);
    for (const w of [...waiting]) if (w.test(msg)) waiting.splice(waiting.indexOf(w), 1) && w.resolve(msg);
  });
  return {
    send: (method, params = {}) =>
      new Promise((resolve) => {
        const n = ++id;
        answers.set(n, resolve);
        ws.send(JSON.stringify({ id: n, method, params }));
      }),
    next: (test, what, timeoutMs = 60000) => {
      const hit = seen.find(test);
      if (hit) return Promise.resolve(hit);
      return new Promise((resolve, reject) => {
        const timer = setTimeout(() => reject(new Error(`timed out waiting for ${what}`)), timeoutMs);
        // a wait that lost a race must not keep the run alive
        timer.unref();
        waiting.push({ test, resolve: (m) => (clearTimeout(timer), resolve(m)) });
      });
    },
    dump: () => seen,
    close: () => ws.close(),
  };
}

/** The page of the window `label`. */
async function windowPage(host, label) {
  return waitFor(`page of ${label}`, async () => {
    for (const t of await targets(host)) {
      if (!t.url.startsWith('tolvek://localhost/')) continue;
      const p = await connectPage(host, (x) => x.id === t.id, 2000);
      const mine = await p.evaluate(`(() => { const w = window.__HOST_METADATA__?.__currentWindow; return typeof w === 'string' ? w : w?.label ?? null; })()`).catch(() => null);
      if (mine === label) return p;
      p.close();
    }
    return null;
  });
}

// a document loaded afresh has no mark yet
const showsApp = (page) =>
  page
    .evaluate(`!window.__oldDocument && location.href.startsWith('tolvek://localhost/chats/all') && !!document.querySelector('nav[aria-label="Навигация"]')`)
    .catch(() => false);
const reload = async (page) => {
  await page.evaluate('window.__oldDocument = true');
  await page.send('Page.reload');
};
const open = (page, url) => page.send('Page.navigate', { url });

const screen = useDisplay({ backend: true, host: true });

test('an expired token in the main and a second window: one refresh, both keep working, nobody signed out', async () => {
  const tokens = await control('/test/login', { user: 'anna_smirnova' });
  await openSignedIn(screen.host, '/chats/all', { access_token: tokens.access_token, refresh_token: tokens.refresh_token });
  const main = await windowPage(screen.host, 'main');
  await waitFor('the main window shows the app', () => showsApp(main));
  // the program's own command opens the second window on the same origin and profile
  await main.evaluate(`new Promise((resolve, reject) => {
    const id = () => crypto.getRandomValues(new Uint32Array(1))[0];
    const ok = id(), bad = id();
    window['_' + ok] = resolve;
    window['_' + bad] = (e) => reject(new Error(String(e)));
    window.__HOST_IPC__({ cmd: 'open_window', label: 'second', url: 'tolvek://localhost/chats/all', callback: ok, error: bad });
  })`);
  const second = await windowPage(screen.host, 'second');
  await waitFor('the second window shows the app', () => showsApp(second));

  // the windows leave their pages first, so no request of an old page takes part
  for (const page of [main, second]) await open(page, 'about:blank');
  await waitFor('both pages closed', async () => (await main.evaluate('location.href')) === 'about:blank' && (await second.evaluate('location.href')) === 'about:blank');
  await control('/test/expire-tokens', { user: 'anna_smirnova' });
  // Whichever window refreshes first is held until the other has met its own 401: both are in it together.
  const watched = [];
  for (const page of [main, second]) {
    const ev = await events(page.target);
    await ev.send('Fetch.enable', { patterns: [{ urlPattern: '*/api/v2/oauth/token*', requestStage: 'Request' }] });
    await ev.send('Network.enable');
    watched.push(ev);
  }
  await Promise.all([open(main, 'tolvek://localhost/chats/all'), open(second, 'tolvek://localhost/chats/all')]);
  const paused = (ev) => ev.next((m) => m.method === 'Fetch.requestPaused', 'a refresh');
  const [first, held] = await Promise.race(watched.map((ev, i) => paused(ev).then((m) => [i, m])));
  const other = watched[1 - first];
  await other.next(
    (m) => m.method === 'Network.responseReceived' && m.params.response.status === 401 && m.params.response.url.includes('/api/v2/profile'),
    "the other window's 401",
  );
  await watched[first].send('Fetch.continueRequest', { requestId: held.params.requestId });
  // from here on nothing is held
  for (const ev of watched) {
    for (const m of ev.dump()) if (m.method === 'Fetch.requestPaused' && m !== held) await ev.send('Fetch.continueRequest', { requestId: m.params.requestId });
    await ev.send('Fetch.disable');
  }

  for (const [name, page] of [['main', main], ['second', second]]) {
    await waitFor(`the ${name} window shows the app again`, () => showsApp(page), 60000);
  }
  // the app is drawn before the refresh has answered: wait for the stored pair to change
  const readStored = () => second.evaluate(`JSON.parse(localStorage.getItem('viewer_storage')).tokens`);
  await waitFor('the refreshed pair stored', async () => (await readStored()).access_token !== tokens.access_token, 60000);
  const stored = await readStored();
  assert.notEqual(stored.access_token, tokens.access_token);
  assert.notEqual(stored.refresh_token, tokens.refresh_token);
  // the rotated pair is good for both: a fresh load of each stays signed in
  await reload(second);
  await waitFor('the second window after another load', () => showsApp(second), 60000);
  assert.equal(await main.evaluate(`JSON.parse(localStorage.getItem('viewer_storage')).tokens.access_token`), stored.access_token);
  for (const c of [...watched, main, second]) c.close();
});
