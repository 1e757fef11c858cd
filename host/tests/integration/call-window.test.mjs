// A call inside the desktop program: an announced call opens one window of its own, labelled with its room,
// whose title is emptied and close box taken away; a close request there leaves the call.
import { test, after, before } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import WebSocket from 'ws';
import { startDisplay, startHost, waitFor, connectPage, openSignedIn, targets, sleep, startDevBackend } from './lib.mjs';

const exec = promisify(execFile);
const BACKEND = 'http://localhost:8765';
const ANNA = 1;
const IVAN = 2;
const CHAT = 1;

let display;
let host;
let backend;
let ivanFrames = [];
let ivanSocket;

const post = async (p, body, token) => {
  const r = await fetch(BACKEND + p, {
    method: 'POST',
    headers: { 'content-type': 'application/json', ...(token ? { authorization: `Bearer ${token}` } : {}) },
    body: JSON.stringify(body),
  });
  assert.equal(r.status, 200, `${p}: ${await r.clone().text()}`);
  return r.json();
};

/** Runs a bridge call of the real client's page script in a page and reports its value or error. */
const bridge = (page, module, message) =>
  page.evaluate(`new Promise((resolve) => {
    const ok = 'ok' + Math.random().toString(36).slice(2), bad = 'bad' + Math.random().toString(36).slice(2);
    window['_' + ok] = (v) => resolve({ ok: true, value: v });
    window['_' + bad] = (e) => resolve({ ok: false, error: String(e) });
    window.__HOST_IPC__({ cmd: 'host', __hostModule: ${JSON.stringify(module)}, message: ${JSON.stringify(message)}, callback: ok, error: bad });
  })`);

const windowIds = async () => {
  const { stdout } = await exec('wmctrl', ['-l'], { env: { ...process.env, DISPLAY: display.display } });
  return stdout.split('\n').filter(Boolean).map((l) => l.split(/\s+/)[0]);
};

const windowsOf = (page) => page.evaluate(`window.__HOST_METADATA__.__windows.map((w) => w.label ?? w).sort()`);

before(async () => {
  backend = await startDevBackend();
  display = await startDisplay();
  const anna = await post('/test/login', { user: ANNA });
  const ivan = await post('/test/login', { user: IVAN });
  host = await startHost({
    display: display.display,
    env: {
      QTWEBENGINE_CHROMIUM_FLAGS:
        '--disable-gpu --no-first-run --disable-background-networking --allow-insecure-localhost --use-fake-device-for-media-stream --use-fake-ui-for-media-stream',
    },
  });
  await openSignedIn(host, '/chats/all', anna);
  // Иван's own socket hears what Анна's windows answer him
  ivanSocket = new WebSocket('ws://localhost:8765/ws');
  await new Promise((r) => ivanSocket.once('open', r));
  ivanSocket.on('message', (d) => ivanFrames.push(JSON.parse(String(d))));
  ivanSocket.send(JSON.stringify({ event: 'Auth', data: { token: ivan.access_token } }));
  await waitFor('Иван signed in on his socket', () => ivanFrames.some((f) => f.event === 'Auth' && f.success));
  host.ivanToken = ivan.access_token;
});
after(async () => {
  ivanSocket?.close();
  await host?.stop();
  await display?.stop();
  await backend?.stop();
});

test('an announced call opens one window for its room without a close box; its close request leaves the call', async () => {
  const main = await connectPage(host, (t) => t.url.startsWith('tolvek://localhost/chats/all'));
  await waitFor('the app', () => main.evaluate(`!!document.querySelector('nav[aria-label="Навигация"]')`));
  const before = await windowIds();
  const room = 'Room' + Math.random().toString(36).slice(2, 12).padEnd(10, 'x') + 'abcdefghijklmnop';
  const created = await post(`/api/v2/chats/${CHAT}/call`, { tolvek_video_room: room, chatId: CHAT, targets_user_id: [ANNA] }, host.ivanToken);

  await waitFor('the call window', async () => (await windowsOf(main)).includes(room), 30000);
  const call = await connectPage(host, (t) => t.url.includes('/call/pre_join/'), 30000);
  await waitFor('the ringing page', () => call.evaluate(`document.querySelector('[data-testid="pre-join"]')?.dataset.state ?? null`));
  // 500 ms after it opened the page takes the title and the close box away
  await waitFor('no close box', async () => (await bridge(main, 'Window', { cmd: 'manage', label: room, command: { type: 'isClosable' } })).value === false);
  // an empty title shows as the program's name under this window system, so the window is found as the new one
  const xids = await waitFor('the call window on screen', async () => {
    const now = await windowIds();
    const added = now.filter((id) => !before.includes(id));
    return added.length === 1 && added;
  });

  // the same call announced again opens no second window
  await post(`/test/as/${IVAN}/call`, { chat_id: CHAT, room, targets: [ANNA] });
  await sleep(1500);
  assert.deepEqual((await windowsOf(main)).filter((l) => l === room), [room]);
  assert.equal((await targets(host)).filter((t) => t.url.includes('/call/')).length, 1);

  // a close request from the system: the page leaves the call once, answers "reject" once, and closes its window
  ivanFrames = [];
  await exec('wmctrl', ['-i', '-c', xids[0]], { env: { ...process.env, DISPLAY: display.display } });
  await waitFor('the window closed', async () => !(await windowsOf(main)).includes(room), 30000);
  await waitFor('the reject reached Иван', () => ivanFrames.some((f) => f.event === 'CallResponse'));
  await sleep(1000);
  const answers = ivanFrames.filter((f) => f.event === 'CallResponse').map((f) => [f.data.call_id, f.data.from_user_id, f.data.response]);
  assert.deepEqual(answers, [[created.data.id, ANNA, 'reject']]);
  assert.deepEqual(ivanFrames.filter((f) => f.event === 'LeftCall').map((f) => f.data.user_id), [ANNA]);
  assert.equal(await main.evaluate(`document.visibilityState`), 'visible');
  main.close();
  call.close();
});
