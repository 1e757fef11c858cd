// A call inside the desktop program, started by a person in a browser from a chat's header (or by the
// program's user from hers): the call opens one window of its own, labelled with its room, that rings at
// once, shows who calls and its buttons inside the window at every size, has an empty title and no close box
// as the window manager sees it, and whose page reaches only what a call needs of the host. A time-out ends
// the call on both sides, a second ring of the room shows in the same window, and a close request from the
// system leaves the call. Accepted, the window holds the conference room, which meets the browser on the
// other side with real camera and microphone streams (Chromium's fakes).
import { test, after, before } from 'node:test';
import assert from 'node:assert/strict';
import { execFile, spawn } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';
import WebSocket from 'ws';
import {
  startDisplay, startHost, waitFor, connectPage, openSignedIn, targets, sleep, startDevBackend, freePort, reachInPage, pressInPage,
  CONFERENCE_PORT,
} from './lib.mjs';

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
const stateOf = (page) => page.evaluate(`document.querySelector('[data-testid="pre-join"]')?.dataset.state ?? null`);
const lineOf = (page) => page.evaluate(`document.querySelector('[data-testid="pre-join-line"]')?.textContent ?? null`);
const callDataOf = async (page) => JSON.parse(decodeURIComponent((await page.evaluate('location.pathname')).split('/')[3]));
const xenv = () => ({ ...process.env, DISPLAY: display.display });
const COUNTDOWN_KEY = 'dev_call_countdown_seconds';
const SHORT_COUNTDOWN = 4;

/** Marks the button with this text so that the pointer helpers can find it, once it is there. */
const buttonNamed = async (page, text) => {
  const mark = `[data-person="${text}"]`;
  await waitFor(`the button "${text}"`, () =>
    page.evaluate(`(() => { const b = [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === ${JSON.stringify(text)}); if (b) b.dataset.person = ${JSON.stringify(text)}; return !!b; })()`),
  20000);
  return mark;
};
/**
 * Presses the button with this text with the pointer, where a person sees it; a button drawn anew since it
 * was marked (the page rendered it again) is looked up again, as a person's eye would.
 */
const pressButton = async (page, text) => {
  for (let tries = 1; ; tries++) {
    const mark = await buttonNamed(page, text);
    try {
      return await pressInPage(page, mark, { timeoutMs: 4000 });
    } catch (e) {
      if (tries === 5 || !/not in the page/.test(e.message)) throw e;
    }
  }
};

/**
 * What the window manager says of a window: whether its hints allow a close (_MOTIF_WM_HINTS functions, all
 * or MWM_FUNC_CLOSE) and whether the manager offers it the close action (_NET_WM_ALLOWED_ACTIONS).
 */
async function closeOffered(xid) {
  const { stdout } = await exec('xprop', ['-id', xid, '_MOTIF_WM_HINTS', '_NET_WM_ALLOWED_ACTIONS'], { env: xenv() });
  const motif = /_MOTIF_WM_HINTS\([^)]*\) = (.*)/.exec(stdout)?.[1].split(',').map((v) => Number(v.trim()));
  const actions = /_NET_WM_ALLOWED_ACTIONS\([^)]*\) = (.*)/.exec(stdout)?.[1].split(',').map((v) => v.trim()) ?? [];
  // flags bit 0: the functions field counts; functions bit 0: all of them, bit 5: close
  const hinted = !motif || !(motif[0] & 1) || !!(motif[1] & 1) || !!(motif[1] & 0x20);
  return { hinted, action: actions.includes('_NET_WM_ACTION_CLOSE'), known: actions.length > 0 };
}

/** The newly mapped top-level windows since `before`. */
const newWindows = async (before) => (await windowIds()).filter((id) => !before.includes(id));

/**
 * Every control of the call page stands inside the window without scrolling (its centre in the viewport,
 * the element under it its own), and the page fills the window from its top left.
 */
async function controlsInView(page, names) {
  for (const name of names) await reachInPage(page, await buttonNamed(page, name));
  const box = await page.evaluate(`(() => { const r = document.querySelector('[data-testid="call-page"]').getBoundingClientRect();
    return [r.x, r.y, r.width, r.height, innerWidth, innerHeight, scrollX + scrollY]; })()`);
  assert.deepEqual(box, [0, 0, box[4], box[5], box[4], box[5], 0], 'the call page covers its window from the top left');
  return box;
}

/** Resizes a real window through the window manager and waits until its page has that size. */
async function resize(xid, page, width, height) {
  await exec('wmctrl', ['-i', '-r', xid, '-e', `0,-1,-1,${width},${height}`], { env: xenv() });
  await waitFor(`the window at ${width}x${height}`, async () => (await page.evaluate('[innerWidth, innerHeight].join("x")')) === `${width}x${height}`, 10000);
}

/** Asks a window to close as the system does (WM_DELETE_WINDOW), whatever the window manager offers. */
let wmDelete;
async function askToClose(xid) {
  if (!wmDelete) {
    wmDelete = path.join(mkdtempSync(path.join(tmpdir(), 'tolvek-wm-')), 'wm-delete');
    await exec('cc', ['-o', wmDelete, path.join(import.meta.dirname, 'fixtures/wm-delete.c'), '-lxcb']);
  }
  await exec(wmDelete, [xid], { env: xenv() });
}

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
    // the tab opened for a call the app is told of comes with no click of its own; the browser's popup rules are not tested here
    '--disable-popup-blocking',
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
const roomFrame = (page, roomId) => frameContext(page, `${CONFERENCE}/${roomId}`, 'the conference room frame');

/** A frame of the page whose address starts with `prefix`, for evaluation in its own context. */
async function frameContext(page, prefix, what) {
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
  await waitFor(what, current, 30000);
  return {
    async evaluate(expression) {
      const context = await current();
      if (!context) throw new Error(`${what} is gone`);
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

/** Иван's main tab in the browser, signed in, on his chat with Анна; `said` holds what his tabs log. */
let ivanMain;
const said = [];
async function openIvanMain() {
  const tab = await connectPage(browser, (t) => t.type === 'page');
  tab.onEvent = (m) => {
    if (m.method === 'Runtime.consoleAPICalled') said.push(m.params.args.map((a) => a.value ?? a.description ?? '').join(' '));
  };
  await tab.send('Runtime.enable');
  await tab.send('Page.enable');
  await tab.send('Page.addScriptToEvaluateOnNewDocument', {
    source: `localStorage.setItem('viewer_storage', ${JSON.stringify(JSON.stringify({ tokens: { access_token: ivan.access_token, refresh_token: ivan.refresh_token } }))});`,
  });
  await tab.send('Page.navigate', { url: `${BACKEND}/chats/all/chat/${CHAT}` });
  await waitFor('Иван\'s chat with Анна', () => tab.evaluate(`!!document.querySelector('button[aria-label="Видеозвонок"]')`), 60000);
  return tab;
}

/** Connects to the next tab of Иван's browser whose address matches. */
const ivanTab = (match) => connectPage(browser, (t) => match(t.url), 30000);

/** Иван presses his chat header's call button; resolves with his call tab once it waits for an answer. */
async function ivanCalls() {
  const known = new Set((await targets(browser)).map((t) => t.id));
  await pressInPage(ivanMain, 'button[aria-label="Видеозвонок"]');
  const tab = await connectPage(browser, (t) => !known.has(t.id) && t.url.includes('/call/pre_join/'), 30000);
  await waitFor('Иван waiting', async () => (await stateOf(tab)) === 'waiting', 30000).catch((e) => {
    throw new Error(`${e.message}; his tabs said:\n${said.join('\n')}`);
  });
  return tab;
}

before(async () => {
  if (!existsSync('/usr/bin/chromium')) throw new Error('Debian chromium is needed (scripts/setup installs it)');
  backend = await startDevBackend({ conferencePort: CONFERENCE_PORT });
  // a window manager that follows the hints' close function, so its allowed actions tell whether a close box is drawn
  display = await startDisplay({ wm: 'icewm' });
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
  browser = await startBrowser();
  ivanMain = await openIvanMain();
});
after(async () => {
  ivanSocket?.close();
  // each is stopped even when another one fails to
  const stops = await Promise.allSettled([browser?.stop(), host?.stop()]);
  await display?.stop();
  await backend?.stop();
  for (const s of stops) if (s.status === 'rejected') throw s.reason;
});

const answersToIvan = (response) => ivanFrames.filter((f) => f.event === 'CallResponse' && (!response || f.data.response === response));

test('a call from a browser rings in a window of its own: in view at every size, untitled, no close box; it reaches only its own window; a time-out ends it on both sides, a second ring shows in the same window, and a close request leaves the call', async () => {
  const main = await connectPage(host, (t) => t.url.startsWith('tolvek://localhost/chats/all'));
  await waitFor('the app', () => main.evaluate(`!!document.querySelector('nav[aria-label="Навигация"]')`));
  const before = await windowIds();
  ivanFrames = [];
  const ivanCall = await ivanCalls();
  const first = await callDataOf(ivanCall);
  const roomId = first.roomId;

  await waitFor('the call window', async () => (await windowsOf(main)).includes(roomId), 30000);
  const call = await connectPage(host, (t) => t.url.includes('/call/pre_join/'), 30000);
  await waitFor('the ringing page', async () => (await stateOf(call)) === 'ringing');
  // the ring starts by itself: nobody has touched the new window
  await waitFor('the ring tone playing', () => call.evaluate(`(() => { const a = document.querySelector('[data-testid="ringtone"]'); return !!a && !a.paused && a.currentTime > 0; })()`), 20000);
  // the window manager offers no close for it, from its hints and in its own actions; the main window has one
  assert.equal(before.length, 1, 'only the main window on screen');
  const mainXid = before[0];
  let xid;
  await waitFor('no close box on screen', async () => {
    const added = await newWindows(before);
    if (added.length !== 1) return false;
    xid = added[0];
    const seen = await closeOffered(xid);
    return seen.known && !seen.hinted && !seen.action;
  }, 20000).catch(async (e) => {
    throw new Error(`${e.message}: ${JSON.stringify(xid && (await closeOffered(xid)))}`);
  });
  // the main window's hints allow a close, and the manager gives it its close box
  assert.deepEqual(await closeOffered(mainXid), { hinted: true, action: true, known: true });
  // the screen as a person sees it, frames and all, for a look by eye
  if (process.env.TOLVEK_SHOTS) await exec('import', ['-window', 'root', path.join(process.env.TOLVEK_SHOTS, 'call-window-frames.png')], { env: xenv() });
  let names;
  await waitFor('an empty title', async () => (names = await windowNames(xid)).every((l) => /=\s*(""\s*)?$/.test(l)), 10000).catch((e) => {
    throw new Error(`${e.message}: ${names.join(' ')}`);
  });
  // who calls and the answers, where a person sees them, in the window as it opened and at the smallest and a large size
  assert.equal(await lineOf(call), 'приглашает присоединиться к конференции');
  assert.equal(await call.evaluate(`[...document.querySelectorAll('[data-testid="pre-join"] *')].some((e) => e.childElementCount === 0 && e.textContent === 'Иван Петров')`), true);
  await controlsInView(call, ['Отклонить', 'Присоединиться']);
  for (const [w, h] of [[450, 470], [1440, 900]]) {
    await resize(xid, call, w, h);
    await controlsInView(call, ['Отклонить', 'Присоединиться']);
  }

  // the call page learns no other window and reaches only its own window, its close requests and notices
  assert.deepEqual(await windowsOf(call), [roomId]);
  assert.deepEqual(await windowsOf(main), ['main', roomId].sort());
  // it started from none of the main window's cached data: it never asked for the snapshot file, so no refusal of it was logged
  assert.doesNotMatch(host.stderr, /reading json failed|query cache/);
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
  // the same calls from the main window are answered as usual
  assert.equal((await bridge(main, 'Path', { cmd: 'resolvePath', path: '', directory: 7 })).ok, true);
  const own = [
    ['Window', { cmd: 'manage', label: roomId, command: { type: 'setTitle', payload: '' } }],
    ['Window', { cmd: 'manage', label: roomId, command: { type: 'isClosable' } }],
    ['Notification', { cmd: 'notify', options: { title: 'Звонок', body: 'Иван Петров' } }],
  ];
  for (const [module, message] of own) assert.equal((await bridge(call, module, message)).ok, true, JSON.stringify(message));

  // a close request from the system: the page leaves the call once, answers "reject" once, and closes its window
  ivanFrames = [];
  const idsThen = await windowIds();
  await askToClose(xid);
  await waitFor('the window closed', async () => !(await windowsOf(main)).includes(roomId), 30000).catch(async (e) => {
    throw new Error(`${e.message}: asked ${xid}; windows then ${idsThen}, now ${await windowIds()}`);
  });
  await waitFor('the reject reached Иван', () => answersToIvan().length > 0);
  await sleep(1000);
  assert.deepEqual(answersToIvan().map((f) => [f.data.call_id, f.data.from_user_id, f.data.response]), [[first.callId, ANNA, 'reject']]);
  assert.deepEqual(ivanFrames.filter((f) => f.event === 'LeftCall').map((f) => f.data.user_id), [ANNA]);
  await waitFor('his page told', async () => (await stateOf(ivanCall)) === 'refused', 20000);
  assert.equal(await main.evaluate(`document.visibilityState`), 'visible');
  call.close();

  // He calls again, and both sides wait a few seconds only (a development build's setting; the product waits a
  // minute). Nobody answers: her window shows the missed call, his the unanswered one; each said "timeout" at
  // most once, and to the other.
  for (const page of [main, ivanMain]) await page.evaluate(`localStorage.setItem('${COUNTDOWN_KEY}', '${SHORT_COUNTDOWN}')`);
  const before2 = await windowIds();
  ivanFrames = [];
  await pressButton(ivanCall, 'Перезвонить');
  await waitFor('his second call', async () => (await callDataOf(ivanCall)).callId !== first.callId, 30000);
  const second = (await callDataOf(ivanCall)).callId;
  const again = await connectPage(host, (t) => t.url.includes('/call/pre_join/'), 30000);
  await waitFor('her window on the second call', async () => (await callDataOf(again)).callId === second, 30000);
  await waitFor('the missed call', async () => (await stateOf(again)) === 'missed', 30000);
  assert.equal(await lineOf(again), 'Иван Петров звонил вам');
  await controlsInView(again, ['Закрыть']);
  await waitFor('the unanswered call', async () => (await stateOf(ivanCall)) === 'unanswered', 30000);
  await sleep(3 * SHORT_COUNTDOWN * 1000);
  assert.ok(answersToIvan('timeout').length <= 1, JSON.stringify(answersToIvan()));
  assert.ok(answersToIvan().every((f) => f.data.from_user_id === ANNA && f.data.call_id === second && f.data.response === 'timeout'));
  assert.equal(await stateOf(again), 'missed');

  // Иван calls again while her window still shows the missed call: that window, the room's only one, rings the new call
  for (const page of [main, ivanMain]) await page.evaluate(`localStorage.removeItem('${COUNTDOWN_KEY}')`);
  const [xid2] = await newWindows(before2);
  await pressButton(ivanCall, 'Перезвонить');
  await waitFor('his third call', async () => (await callDataOf(ivanCall)).callId !== second, 30000);
  const third = (await callDataOf(ivanCall)).callId;
  await waitFor('her window on the third call', async () => (await callDataOf(again)).callId === third, 30000);
  await waitFor('ringing again', async () => (await stateOf(again)) === 'ringing', 10000);
  assert.deepEqual((await windowsOf(main)).filter((l) => l === roomId), [roomId]);
  assert.equal((await targets(host)).filter((t) => t.url.includes('/call/')).length, 1);
  assert.deepEqual(await newWindows(before2), [xid2]);

  // he gives up: "Отменить" reaches her window, which stops ringing and closes with "Закрыть"
  await pressButton(ivanCall, 'Отменить');
  await waitFor('her window told', async () => (await stateOf(again)) === 'cancelled', 30000);
  await pressButton(again, 'Закрыть');
  await waitFor('her window closed', async () => !(await windowsOf(main)).includes(roomId), 30000);
  main.close();
  again.close();
});

test('accepted in the program, the call room meets the browser: each side gets the other\'s video; hanging up closes the window', async () => {
  // the product's own countdown, whatever an earlier test left
  await ivanMain.evaluate(`localStorage.removeItem('${COUNTDOWN_KEY}')`);
  const ivanCall = await ivanCalls();
  const { roomId } = await callDataOf(ivanCall);
  const call = await connectPage(host, (t) => t.url.includes(encodeURIComponent(roomId)), 30000);
  await waitFor('Анна\'s ringing window', async () => (await stateOf(call)) === 'ringing', 30000);
  await pressButton(call, 'Присоединиться');
  await waitFor('Анна in the room', () => call.evaluate(`location.pathname.startsWith('/call/room/')`), 30000);
  await waitFor('Иван in the room', () => ivanCall.evaluate(`location.pathname.startsWith('/call/room/')`), 30000).catch((e) => {
    throw new Error(`${e.message}; his tab said:\n${said.join('\n')}`);
  });

  const annaRoom = await roomFrame(call, roomId);
  const ivanRoom = await roomFrame(ivanCall, roomId);
  await waitFor('Анна sees Иван\'s video', async () => JSON.stringify(await seenWithVideo(annaRoom)) === '["Иван Петров"]', 30000);
  await waitFor('Иван sees Анна\'s video', async () => JSON.stringify(await seenWithVideo(ivanRoom)) === '["Анна Смирнова"]', 30000);
  // the room fills the window from its top left, the conference frame under its centre
  assert.deepEqual(
    await call.evaluate(`(() => { const r = document.querySelector('[data-testid="call-room"]').getBoundingClientRect();
      return [r.x, r.y, r.width === innerWidth, r.height === innerHeight, document.elementFromPoint(innerWidth / 2, innerHeight / 2)?.tagName]; })()`),
    [0, 0, true, true, 'IFRAME'],
  );
  // the program's window has its own camera (the host lets the conference origin have it), and the
  // room's frame, of another origin, has no way to the host
  assert.deepEqual(
    await annaRoom.evaluate(`[window.__conference.localStream.getVideoTracks().some((t) => t.readyState === 'live'), typeof window.__HOST_IPC__, typeof window.__HOST__, typeof window.__HOST_METADATA__, typeof window.qt]`),
    [true, 'undefined', 'undefined', 'undefined', 'undefined'],
  );

  // the conference's script runs in a frame of our own at an origin of its own: neither it nor the room
  // reaches the app's stored tokens or its page
  const ours = await frameContext(call, 'tolvek://call-frame/call-frame.html', 'the call frame');
  const appKeys = await call.evaluate('Object.keys(localStorage)');
  assert.ok(appKeys.includes('viewer_storage'), appKeys.join());
  const probe = `(() => {
    const tried = (f) => { try { f(); return 'reached'; } catch (e) { return e.name; } };
    return { keys: ${JSON.stringify(appKeys)}.filter((k) => Object.keys(localStorage).includes(k)), parent: tried(() => parent.document.body),
      top: tried(() => top.localStorage.length), host: typeof window.__HOST_IPC__ };
  })()`;
  const apart = { keys: [], parent: 'SecurityError', top: 'SecurityError', host: 'undefined' };
  assert.deepEqual(await ours.evaluate(probe), apart);
  assert.deepEqual(await annaRoom.evaluate(probe), apart);
  // the room's camera above was judged by the conference origin; asked from that frame itself, the host
  // judges the frame's origin, which has nothing
  const saidBefore = host.stderr.length;
  assert.equal(await ours.evaluate(`navigator.mediaDevices.getUserMedia({ video: true }).then(() => 'granted', (e) => e.name)`), 'NotAllowedError');
  assert.match(host.stderr.slice(saidBefore), /permission refused to tolvek:\/\/call-frame/);

  // hanging up inside the room leaves the call once and closes the window
  ivanFrames = [];
  const spot = await annaRoom.evaluate(`(() => { const r = document.getElementById('hangup').getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]; })()`);
  for (const type of ['mouseMoved', 'mousePressed', 'mouseReleased'])
    await call.send('Input.dispatchMouseEvent', { type, x: spot[0], y: spot[1], button: 'left', clickCount: 1 });
  const main = await connectPage(host, (t) => t.url.startsWith('tolvek://localhost/chats/all'));
  await waitFor('the call window closed', async () => !(await windowsOf(main)).includes(roomId), 30000);
  await waitFor('Анна gone from Иван\'s room', async () => (await seenWithVideo(ivanRoom)).length === 0, 30000);
  await waitFor('her "LeftCall"', () => ivanFrames.some((f) => f.event === 'LeftCall'), 30000);
  await sleep(1000);  // and no second one
  assert.deepEqual(ivanFrames.filter((f) => f.event === 'LeftCall').map((f) => f.data.user_id), [ANNA]);
  for (const c of [call, ivanCall, main]) c.close();
});

test('called from the program: her own call window waits in view without a close box, and "Отменить" reaches Иван, whose tab stops ringing', async () => {
  const main = await connectPage(host, (t) => t.url.startsWith('tolvek://localhost/chats/'));
  // the chat, opened as the router does on a click in the list
  await main.evaluate(`history.pushState(null, '', '/chats/all/chat/${CHAT}'); dispatchEvent(new PopStateEvent('popstate'))`);
  await waitFor('her chat with Иван', () => main.evaluate(`!!document.querySelector('button[aria-label="Видеозвонок"]')`), 30000);
  const before = await windowIds();
  const known = new Set((await targets(browser)).map((t) => t.id));
  const told = [];
  const saidBefore = host.stderr.length;
  main.onEvent = (m) => {
    if (m.method === 'Runtime.consoleAPICalled') told.push(m.params.args.map((a) => a.value ?? a.description ?? '').join(' '));
  };
  await main.send('Runtime.enable');
  await pressInPage(main, 'button[aria-label="Видеозвонок"]');
  const call = await connectPage(host, (t) => t.url.includes('/call/pre_join/'), 30000).catch((e) => {
    throw new Error(`${e.message}; her main window said:\n${told.slice(-30).join('\n')}`);
  });
  const callSaid = [];
  call.onEvent = (m) => {
    if (m.method === 'Runtime.consoleAPICalled') callSaid.push(m.params.args.map((a) => a.value ?? a.description ?? '').join(' '));
  };
  await call.send('Runtime.enable');
  await waitFor('her call waiting', async () => (await stateOf(call)) === 'waiting', 30000);
  assert.equal(await lineOf(call), 'ждем ответа...');
  assert.doesNotMatch(host.stderr.slice(saidBefore), /reading json failed|query cache/, 'her call window never asked for the snapshot file');
  let xid;
  await waitFor('no close box on screen', async () => {
    const added = await newWindows(before);
    if (added.length !== 1) return false;
    xid = added[0];
    const seen = await closeOffered(xid);
    return seen.known && !seen.hinted && !seen.action;
  }, 20000);
  await controlsInView(call, ['Отменить']);
  const { callId } = await callDataOf(call);
  const ringing = await connectPage(browser, (t) => !known.has(t.id) && t.url.includes('/call/pre_join/'), 30000);
  await waitFor('Иван\'s tab ringing', async () => (await stateOf(ringing)) === 'ringing', 30000).catch(async (e) => {
    throw new Error(`${e.message}: ${await stateOf(ringing).catch(String)} ${await ringing.evaluate('location.href + " " + document.visibilityState + " " + document.body.innerText.slice(0, 200)').catch(String)}; his tabs said:\n${said.slice(-30).join('\n')}`);
  });
  assert.equal((await callDataOf(ringing)).callId, callId);

  await pressButton(call, 'Отменить');
  await waitFor('her window closed', async () => !(await windowsOf(main)).some((l) => l !== 'main'), 30000).catch(async (e) => {
    const seen = await call.evaluate(`JSON.stringify({ state: document.querySelector('[data-testid="pre-join"]')?.dataset.state, buttons: [...document.querySelectorAll('button')].map((b) => b.textContent + (b.disabled ? ':disabled' : '') + (b.className.includes('disabled') ? ':dimmed' : '')), path: location.pathname.slice(0, 20) })`).catch((x) => String(x));
    throw new Error(`${e.message}: ${seen}; windows ${JSON.stringify(await windowsOf(main))}; it said:\n${callSaid.join('\n')}`);
  });
  await waitFor('Иван\'s tab told', async () => (await stateOf(ringing)) === 'cancelled', 30000);
  await pressButton(ringing, 'Закрыть');
  for (const c of [call, ringing, main]) c.close();
});
