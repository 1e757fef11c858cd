// A call inside the desktop program: an announced call opens one window of its own, labelled with its room,
// that rings at once, whose title is emptied and close box taken away, and whose page reaches only what a
// call needs of the host; a close request there leaves the call. Accepted, the window holds the conference
// room, which meets a browser on the other side with real camera and microphone streams (Chromium's fakes).
import { test, after, before } from 'node:test';
import assert from 'node:assert/strict';
import { execFile, spawn } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';
import WebSocket from 'ws';
import { startDisplay, startHost, waitFor, connectPage, openSignedIn, targets, sleep, startDevBackend, freePort, CONFERENCE_PORT } from './lib.mjs';

const exec = promisify(execFile);
const BACKEND = 'http://localhost:8765';
const CONFERENCE = `https://localhost:${CONFERENCE_PORT}`;
const ANNA = 1;
const IVAN = 2;
const CHAT = 1;
// the engines' own camera and microphone; certificates of localhost trusted, as in a development run
const FAKE_MEDIA = ['--use-fake-device-for-media-stream', '--allow-insecure-localhost'];

let display;
let host;
let backend;
let browser;
let ivan;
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

/** Runs one bridge message of the real client's page script in a page and reports its value or error. */
const ask = (page, message) =>
  page.evaluate(`new Promise((resolve) => {
    const ok = 'ok' + Math.random().toString(36).slice(2), bad = 'bad' + Math.random().toString(36).slice(2);
    window['_' + ok] = (v) => resolve({ ok: true, value: v });
    window['_' + bad] = (e) => resolve({ ok: false, error: String(e) });
    window.__HOST_IPC__({ ...${JSON.stringify(message)}, callback: ok, error: bad });
  })`);
const bridge = (page, module, message) => ask(page, { cmd: 'host', __hostModule: module, message });

const windowIds = async () => {
  const { stdout } = await exec('wmctrl', ['-l'], { env: { ...process.env, DISPLAY: display.display } });
  return stdout.split('\n').filter(Boolean).map((l) => l.split(/\s+/)[0]);
};
/** The window's name as the window manager reads it (both the old and the newer property); xprop shows an empty one as "= ". */
const windowNames = async (xid) => {
  const { stdout } = await exec('xprop', ['-id', xid, '_NET_WM_NAME', 'WM_NAME'], { env: { ...process.env, DISPLAY: display.display } });
  return stdout.trim().split('\n');
};

const windowsOf = (page) => page.evaluate(`window.__HOST_METADATA__.__windows.map((w) => w.label ?? w).sort()`);
const room = () => Array.from({ length: 30 }, () => 'abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789'[Math.floor(Math.random() * 62)]).join('');
const stateOf = (page) => page.evaluate(`document.querySelector('[data-testid="pre-join"]')?.dataset.state ?? null`);
const press = (page, text) =>
  page.evaluate(`(() => { const b = [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === ${JSON.stringify(text)}); if (b) b.click(); return !!b; })()`);

/** Debian's Chromium without a screen, on a remote-debugging port of its own. */
async function startBrowser() {
  const debugPort = await freePort();
  const profile = mkdtempSync(path.join(tmpdir(), 'tolvek-chromium-'));
  const child = spawn('/usr/bin/chromium', [
    '--headless=new', '--window-size=1024,720', '--no-sandbox', '--disable-gpu', '--no-first-run',
    '--disable-background-networking', '--disable-component-update',
    // the room's frame in the page's own process, so it is reached as in the program (through the page)
    '--disable-site-isolation-trials', '--disable-features=IsolateOrigins,site-per-process',
    '--use-fake-ui-for-media-stream', '--autoplay-policy=no-user-gesture-required', ...FAKE_MEDIA,
    `--user-data-dir=${profile}`, `--remote-debugging-port=${debugPort}`, 'about:blank',
  ], { stdio: 'ignore' });
  const exited = new Promise((resolve) => child.on('exit', resolve));
  const b = {
    debugPort,
    async stop() {
      // asked to end, it ends its own helper processes too; killed, it would leave them behind
      if (child.exitCode === null && child.signalCode === null) child.kill('SIGTERM');
      const killer = setTimeout(() => child.kill('SIGKILL'), 5000);
      await exited;
      clearTimeout(killer);
      // its helper processes may still be writing there for a moment
      try {
        rmSync(profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
      } catch {}
    },
  };
  await waitFor('the browser', async () => (await targets(b)).length > 0, 60000);
  return b;
}

/**
 * The conference room's frame inside a call page, for evaluation in its own context; looked up anew each
 * time, since the room may build its frame again.
 */
async function roomFrame(page, roomId) {
  const prefix = `${CONFERENCE}/${roomId}`;
  const contexts = new Map();
  const listen = page.onEvent;
  page.onEvent = (m) => {
    if (m.method === 'Runtime.executionContextCreated') contexts.set(m.params.context.id, m.params.context);
    else if (m.method === 'Runtime.executionContextDestroyed') contexts.delete(m.params.executionContextId);
    else if (m.method === 'Runtime.executionContextsCleared') contexts.clear();
    listen?.(m);
  };
  // enabling again reports every context there is now
  await page.send('Runtime.disable');
  await page.send('Runtime.enable');
  const current = async () => {
    const frames = [];
    const walk = (node) => {
      frames.push(node.frame);
      (node.childFrames ?? []).forEach(walk);
    };
    walk((await page.send('Page.getFrameTree')).frameTree);
    const frame = frames.find((f) => (f.url + (f.urlFragment ?? '')).startsWith(prefix));
    return frame && [...contexts.values()].find((c) => c.auxData?.frameId === frame.id && c.auxData?.isDefault);
  };
  await waitFor('the conference room frame', current, 30000);
  return {
    async evaluate(expression) {
      const context = await current();
      if (!context) throw new Error('the conference room frame is gone');
      const r = await page.send('Runtime.evaluate', { expression, contextId: context.id, awaitPromise: true, returnByValue: true });
      if (r.exceptionDetails) throw new Error(r.exceptionDetails.exception?.description ?? r.exceptionDetails.text);
      return r.result.value;
    },
  };
}
/** Others this room sees with a live video track over a connected peer connection. */
const seenWithVideo = (frame) =>
  frame.evaluate(`[...window.__conference.peers.values()]
    .filter((p) => ['connected', 'completed'].includes(p.pc.iceConnectionState))
    .filter((p) => p.stream.getVideoTracks().some((t) => t.readyState === 'live'))
    .map((p) => p.name).sort()`);

before(async () => {
  if (!existsSync('/usr/bin/chromium')) throw new Error('Debian chromium is needed (scripts/setup installs it)');
  backend = await startDevBackend({ conferencePort: CONFERENCE_PORT });
  display = await startDisplay();
  const anna = await post('/test/login', { user: ANNA });
  ivan = await post('/test/login', { user: IVAN });
  // the host asks its own permission rules for the camera (no fake permission prompt)
  host = await startHost({
    display: display.display,
    env: { QTWEBENGINE_CHROMIUM_FLAGS: ['--disable-gpu --no-first-run --disable-background-networking', ...FAKE_MEDIA].join(' ') },
  });
  await openSignedIn(host, '/chats/all', anna);
  // a call announced before her window's socket is signed in would ring nowhere
  await waitFor('Анна\'s socket signed in', async () => (await (await fetch(`${BACKEND}/test/users`)).json()).users.find((u) => u.id === ANNA)?.online);
  // Иван's own socket hears what Анна's windows answer him
  ivanSocket = new WebSocket('ws://localhost:8765/ws');
  await new Promise((r) => ivanSocket.once('open', r));
  ivanSocket.on('message', (d) => ivanFrames.push(JSON.parse(String(d))));
  ivanSocket.send(JSON.stringify({ event: 'Auth', data: { token: ivan.access_token } }));
  await waitFor('Иван signed in on his socket', () => ivanFrames.some((f) => f.event === 'Auth' && f.success));
});
after(async () => {
  ivanSocket?.close();
  // each is stopped even when another one fails to
  const stops = await Promise.allSettled([browser?.stop(), host?.stop()]);
  await display?.stop();
  await backend?.stop();
  for (const s of stops) if (s.status === 'rejected') throw s.reason;
});

test('an announced call opens one ringing window for its room, untitled and without a close box, that reaches only its own window; its close request leaves the call', async () => {
  const main = await connectPage(host, (t) => t.url.startsWith('tolvek://localhost/chats/all'));
  await waitFor('the app', () => main.evaluate(`!!document.querySelector('nav[aria-label="Навигация"]')`));
  const before = await windowIds();
  const roomId = room();
  const created = await post(`/api/v2/chats/${CHAT}/call`, { tolvek_video_room: roomId, chatId: CHAT, targets_user_id: [ANNA] }, ivan.access_token);

  await waitFor('the call window', async () => (await windowsOf(main)).includes(roomId), 30000);
  const call = await connectPage(host, (t) => t.url.includes('/call/pre_join/'), 30000);
  await waitFor('the ringing page', async () => (await stateOf(call)) === 'ringing');
  // the ring starts by itself: nobody has touched the new window
  await waitFor('the ring tone playing', () => call.evaluate(`(() => { const a = document.querySelector('[data-testid="ringtone"]'); return !!a && !a.paused && a.currentTime > 0; })()`), 20000);
  // 500 ms after it opened the page takes the title and the close box away
  await waitFor('no close box', async () => (await bridge(main, 'Window', { cmd: 'manage', label: roomId, command: { type: 'isClosable' } })).value === false);
  const xids = await waitFor('the call window on screen', async () => {
    const added = (await windowIds()).filter((id) => !before.includes(id));
    return added.length === 1 && added;
  });
  let names;
  await waitFor('an empty title', async () => (names = await windowNames(xids[0])).every((l) => /=\s*(""\s*)?$/.test(l)), 10000).catch((e) => {
    throw new Error(`${e.message}: ${names.join(' ')}`);
  });

  // the call page learns no other window and reaches only its own window, its close requests and notices
  assert.deepEqual(await windowsOf(call), [roomId]);
  assert.deepEqual(await windowsOf(main), ['main', roomId].sort());
  const file = path.join(host.home, 'written-by-a-call-window');
  const refused = [
    ['Fs', { cmd: 'readTextFile', path: '/etc/hostname' }],
    ['Path', { cmd: 'resolvePath', path: '', directory: 7 }],
    ['Http', { cmd: 'httpRequest', options: { method: 'GET', url: `${BACKEND}/api/v2/chats/personal` } }],
    ['Window', { cmd: 'manage', label: 'main', command: { type: 'hide' } }],
    ['Window', { cmd: 'createWebview', options: { label: 'opened-by-a-call', url: '/chats/all' } }],
    ['Event', { cmd: 'emit', event: 'host://update-install' }],
    ['Event', { cmd: 'listen', event: 'host://update-available', windowLabel: null, handler: 1 }],
    ['Process', { cmd: 'relaunch' }],
  ].map(([module, message]) => ({ cmd: 'host', __hostModule: module, message }));
  refused.push({ cmd: 'write_data_to_file', path: file, data: 'x' }, { cmd: 'get_device_name' }, { cmd: 'plugin:file-meta|metadata', path: '/etc/hostname' });
  for (const message of refused) {
    const answer = await ask(call, message);
    assert.equal(answer.ok, false, JSON.stringify(message));
    assert.match(answer.error, /^a call window /, JSON.stringify(message));
  }
  assert.equal(existsSync(file), false);
  assert.equal(await main.evaluate(`document.visibilityState`), 'visible');
  assert.deepEqual(await windowsOf(main), ['main', roomId].sort());
  // the same calls from the main window are answered as usual
  assert.equal((await bridge(main, 'Path', { cmd: 'resolvePath', path: '', directory: 7 })).ok, true);
  const own = [
    ['Window', { cmd: 'manage', label: roomId, command: { type: 'setTitle', payload: '' } }],
    ['Window', { cmd: 'manage', label: roomId, command: { type: 'isClosable' } }],
    ['Notification', { cmd: 'notify', options: { title: 'Звонок', body: 'Иван Петров' } }],
  ];
  for (const [module, message] of own) assert.equal((await bridge(call, module, message)).ok, true, JSON.stringify(message));

  // the same call announced again opens no second window
  await post(`/test/as/${IVAN}/call`, { chat_id: CHAT, room: roomId, targets: [ANNA] });
  await sleep(1500);
  assert.deepEqual((await windowsOf(main)).filter((l) => l === roomId), [roomId]);
  assert.equal((await targets(host)).filter((t) => t.url.includes('/call/')).length, 1);

  // a close request from the system: the page leaves the call once, answers "reject" once, and closes its window
  ivanFrames = [];
  await exec('wmctrl', ['-i', '-c', xids[0]], { env: { ...process.env, DISPLAY: display.display } });
  await waitFor('the window closed', async () => !(await windowsOf(main)).includes(roomId), 30000);
  await waitFor('the reject reached Иван', () => ivanFrames.some((f) => f.event === 'CallResponse'));
  await sleep(1000);
  const answers = ivanFrames.filter((f) => f.event === 'CallResponse').map((f) => [f.data.call_id, f.data.from_user_id, f.data.response]);
  assert.deepEqual(answers, [[created.data.id, ANNA, 'reject']]);
  assert.deepEqual(ivanFrames.filter((f) => f.event === 'LeftCall').map((f) => f.data.user_id), [ANNA]);
  assert.equal(await main.evaluate(`document.visibilityState`), 'visible');
  main.close();
  call.close();
});

test('accepted in the program, the call room meets a browser: each side gets the other\'s video; hanging up closes the window', async () => {
  browser = await startBrowser();
  const roomId = room();
  const created = await post(`/api/v2/chats/${CHAT}/call`, { tolvek_video_room: roomId, chatId: CHAT, targets_user_id: [ANNA] }, ivan.access_token);
  const meet = { roomId, chatId: CHAT, callId: created.data.id, avatar: '', name: 'Анна Смирнова', initiatorId: IVAN, users_ids: [ANNA], type: 'out' };

  // Иван waits in a browser tab on his own pre-join page
  const tab = await connectPage(browser, (t) => t.type === 'page');
  const said = [];
  tab.onEvent = (m) => {
    if (m.method === 'Runtime.consoleAPICalled') said.push(m.params.args.map((a) => a.value ?? a.description ?? '').join(' '));
  };
  await tab.send('Runtime.enable');
  await tab.send('Page.enable');
  await tab.send('Page.addScriptToEvaluateOnNewDocument', {
    source: `localStorage.setItem('viewer_storage', ${JSON.stringify(JSON.stringify({ tokens: { access_token: ivan.access_token, refresh_token: ivan.refresh_token } }))});`,
  });
  await tab.send('Page.navigate', { url: `${BACKEND}/call/pre_join/${encodeURIComponent(JSON.stringify(meet))}` });
  await waitFor('Иван waiting', async () => (await stateOf(tab)) === 'waiting', 30000).catch(async (e) => {
    throw new Error(`${e.message} at ${await tab.evaluate('location.href + " " + document.body.innerText.slice(0, 300)')}; his tab said:\n${said.join('\n')}`);
  });

  // his tab hears answers once its socket is signed in (the reply to its "Auth")
  await waitFor('Иван\'s socket signed in', () => said.some((l) => l.startsWith('socket-event')), 30000);
  const call = await connectPage(host, (t) => t.url.includes(encodeURIComponent(roomId)), 30000);
  await waitFor('Анна\'s ringing window', async () => (await stateOf(call)) === 'ringing', 30000);
  assert.equal(await press(call, 'Присоединиться'), true);
  await waitFor('Анна in the room', () => call.evaluate(`location.pathname.startsWith('/call/room/')`), 30000);
  await waitFor('Иван in the room', () => tab.evaluate(`location.pathname.startsWith('/call/room/')`), 30000).catch((e) => {
    throw new Error(`${e.message}; his tab said:\n${said.join('\n')}`);
  });

  const annaRoom = await roomFrame(call, roomId);
  const ivanRoom = await roomFrame(tab, roomId);
  await waitFor('Анна sees Иван\'s video', async () => JSON.stringify(await seenWithVideo(annaRoom)) === '["Иван Петров"]', 30000);
  await waitFor('Иван sees Анна\'s video', async () => JSON.stringify(await seenWithVideo(ivanRoom)) === '["Анна Смирнова"]', 30000);
  // the program's window has its own camera (the host lets the conference origin have it), and the
  // room's frame, of another origin, has no way to the host
  assert.deepEqual(
    await annaRoom.evaluate(`[window.__conference.localStream.getVideoTracks().some((t) => t.readyState === 'live'), typeof window.__HOST_IPC__, typeof window.__HOST__, typeof window.__HOST_METADATA__, typeof window.qt]`),
    [true, 'undefined', 'undefined', 'undefined', 'undefined'],
  );

  // hanging up inside the room leaves the call once and closes the window
  ivanFrames = [];
  await annaRoom.evaluate(`document.getElementById('hangup').click()`);
  const main = await connectPage(host, (t) => t.url.startsWith('tolvek://localhost/chats/all'));
  await waitFor('the call window closed', async () => !(await windowsOf(main)).includes(roomId), 30000);
  await waitFor('Анна gone from Иван\'s room', async () => (await seenWithVideo(ivanRoom)).length === 0, 30000);
  await waitFor('her "LeftCall"', () => ivanFrames.some((f) => f.event === 'LeftCall'), 30000);
  await sleep(1000);  // and no second one
  assert.deepEqual(ivanFrames.filter((f) => f.event === 'LeftCall').map((f) => f.data.user_id), [ANNA]);
  for (const c of [call, tab, main]) c.close();
});
