// Everything a page can ask of the host, through the real bridge of the test build.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, writeFileSync, readFileSync, existsSync, chmodSync, readdirSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { hostname, tmpdir } from 'node:os';
import path from 'node:path';
import { execFile, execFileSync, spawn, spawnSync } from 'node:child_process';
import { promisify } from 'node:util';
import { connectPage, targets, waitFor, xdo, sleep, useDisplay } from './lib.mjs';

const exec = promisify(execFile);
const EXE = process.env.TOLVEK_TEST_EXE ?? path.resolve(import.meta.dirname, '../../../build/host/tests/tolvek_test_host');

const screen = useDisplay();
let host;
let page;
let home;
let server;
let serverUrl;
let secret;
let secretPort;
const secretAsked = [];
let bus;
let monitor;
let monitored = '';
const requests = [];
const opened = () => (existsSync(path.join(home, 'opened')) ? readFileSync(path.join(home, 'opened'), 'utf8') : '');

/** Runs a bridge call in `p` and reports {ok, value} or {ok: false, error}. */
async function call(p, message) {
  return p.evaluate(
    `hostCall(${JSON.stringify(message)}).then((value) => ({ ok: true, value }), (e) => ({ ok: false, error: e.message }))`,
  );
}
const mod = (p, module, message) => call(p, { cmd: 'host', __hostModule: module, message });

/** Registers a page listener whose deliveries collect in window.__got[name]. */
async function listen(p, event, windowLabel, name = event) {
  return p.evaluate(`(() => {
    window.__got ??= {};
    window.__got[${JSON.stringify(name)}] = [];
    const id = crypto.getRandomValues(new Uint32Array(1))[0];
    window['_' + id] = (e) => window.__got[${JSON.stringify(name)}].push(e);
    return hostCall({ cmd: 'host', __hostModule: 'Event', message: { cmd: 'listen', event: ${JSON.stringify(event)}, windowLabel: ${JSON.stringify(windowLabel)}, handler: id } });
  })()`);
}
const got = (p, name) => p.evaluate(`(window.__got ?? {})[${JSON.stringify(name)}] ?? null`);

/** The page of the window `label`, found by its metadata. */
async function windowPage(label) {
  return waitFor(`page of ${label}`, async () => {
    for (const t of await targets(host)) {
      if (!t.url.startsWith('tolvek://localhost/')) continue;
      const p = await connectPage(host, (x) => x.id === t.id, 2000);
      const mine = await p.evaluate(`window.__HOST_METADATA__?.__currentWindow?.label ?? null`).catch(() => null);
      const ready = await p.evaluate(`typeof window.hostCall === 'function'`).catch(() => false);
      if (mine === label && ready) return p;
      p.close();
    }
    return null;
  });
}

/** Asks the window manager to close a window, as the title bar's close button does. */
async function closeRequest(xid) {
  await exec('wmctrl', ['-i', '-c', xid], { env: { ...process.env, DISPLAY: screen.display } });
}

before(async () => {
  home = mkdtempSync(path.join(tmpdir(), 'tolvek-commands-'));
  // The user's folders as the XDG user-dirs file names them.
  mkdirSync(path.join(home, '.config'), { recursive: true });
  writeFileSync(
    path.join(home, '.config', 'user-dirs.dirs'),
    'XDG_DOCUMENTS_DIR="$HOME/Docs"\nXDG_DOWNLOAD_DIR="$HOME/Загрузки"\n',
  );
  // The system's default handler, as far as this session knows it.
  const bin = path.join(home, 'bin');
  mkdirSync(bin);
  writeFileSync(path.join(bin, 'xdg-open'), `#!/bin/sh\nprintf '%s\\n' "$@" >> "${path.join(home, 'opened')}"\n`);
  chmodSync(path.join(bin, 'xdg-open'), 0o755);

  server = createServer((req, res) => {
    requests.push({ url: req.url, headers: req.headers });
    if (req.url.startsWith('/redirect?to=')) {
      res.writeHead(302, { location: decodeURIComponent(req.url.slice('/redirect?to='.length)), 'content-length': 0 });
      res.end();
    } else if (req.url.startsWith('/bytes/')) {
      const n = Number(req.url.slice(7));
      const body = Buffer.alloc(n, 0).map((_, i) => (i * 13) & 0xff);
      res.writeHead(200, { 'content-length': n, 'content-type': 'application/octet-stream', 'x-test': 'yes' });
      res.end(body);
    } else {
      res.writeHead(404, { 'content-length': 2 });
      res.end('no');
    }
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  serverUrl = `http://127.0.0.1:${server.address().port}`;
  // What the Http module must never reach: a service of this machine that no setting allows.
  secret = createServer((req, res) => {
    secretAsked.push(req.url);
    res.end('secret');
  });
  await new Promise((r) => secret.listen(0, '::', r));
  secretPort = secret.address().port;

  // A session bus of the test's own, watched for the host's notifications.
  bus = spawn('dbus-daemon', ['--session', '--nofork', '--print-address=1'], { stdio: ['ignore', 'pipe', 'ignore'] });
  let busOut = '';
  bus.stdout.on('data', (d) => (busOut += d));
  const busAddress = await waitFor('session bus', () => busOut.includes('\n') && busOut.trim(), 10000, 50);
  monitor = spawn('dbus-monitor', ['--address', busAddress, "interface='org.freedesktop.Notifications'"], {
    stdio: ['ignore', 'pipe', 'ignore'],
  });
  monitor.stdout.on('data', (d) => (monitored += d));
  await waitFor('bus monitor', () => monitored.includes('NameAcquired'), 10000, 50);

  host = await screen.startHost({
    home,
    exe: EXE,
    env: {
      PATH: `${bin}:${process.env.PATH}`,
      // the test's own server on loopback, which a development build may be told to reach
      TOLVEK_DEBUG_HTTP_ORIGINS: serverUrl,
      DBUS_SESSION_BUS_ADDRESS: busAddress,
      QTWEBENGINE_CHROMIUM_FLAGS:
        '--disable-gpu --no-first-run --disable-background-networking --use-fake-device-for-media-stream --use-fake-ui-for-media-stream',
    },
  });
  page = await windowPage('main');
});

after(async () => {
  page?.close();
  server?.close();
  secret?.close();
  monitor?.kill();
  bus?.kill();
});

test('the five commands answer through the bridge', async () => {
  assert.deepEqual(await call(page, { cmd: 'get_device_name' }), { ok: true, value: hostname() });
  assert.deepEqual(await call(page, { cmd: 'set_icon_counter', count: '33' }), { ok: true, value: null });
  assert.deepEqual(await call(page, { cmd: 'set_icon_counter', count: 33 }), {
    ok: false,
    error: 'invalid args `count` for command `set_icon_counter`: type must be string, but is number',
  });
  assert.deepEqual(await call(page, { cmd: 'Get_device_name' }), { ok: false, error: 'command Get_device_name not found' });

  const state = path.join(home, 'state.json');
  assert.deepEqual(await call(page, { cmd: 'write_data_to_file', path: state, data: '{"запрос":1}' }), { ok: true, value: null });
  assert.equal(readFileSync(state, 'utf8'), '{"запрос":1}');
  const missing = await call(page, { cmd: 'write_data_to_file', path: path.join(home, 'json', 'state'), data: 'x' });
  assert.deepEqual(missing, { ok: false, error: 'No such file or directory' });
  assert.equal(existsSync(path.join(home, 'json')), false);

  const tree = path.join(home, 'tree');
  mkdirSync(path.join(tree, 'a', 'b'), { recursive: true });
  writeFileSync(path.join(tree, 'one'), 'x'.repeat(1000));
  writeFileSync(path.join(tree, 'a', 'b', 'two'), 'y'.repeat(234));
  assert.deepEqual(await call(page, { cmd: 'get_folder_size', path: tree }), { ok: true, value: 1234 });
  assert.deepEqual(await call(page, { cmd: 'get_folder_size', path: path.join(tree, 'nothing') }), {
    ok: false,
    error: 'No such file or directory',
  });
  // Several at once, each answering its own call.
  const sizes = await page.evaluate(`Promise.all([
    hostCall({ cmd: 'get_folder_size', path: ${JSON.stringify(path.join(tree, 'one'))} }),
    hostCall({ cmd: 'get_folder_size', path: ${JSON.stringify(path.join(tree, 'a'))} }),
    hostCall({ cmd: 'get_device_name' }),
  ])`);
  assert.deepEqual(sizes, [1000, 234, hostname()]);
});

test('open_window opens a window on an absolute address and refuses a bad one', async () => {
  assert.deepEqual(await call(page, { cmd: 'open_window', url: 'tolvek://localhost/index.html', label: 'opened-1' }), {
    ok: true,
    value: null,
  });
  const other = await windowPage('opened-1');
  const labels = await other.evaluate(`window.__HOST_METADATA__.__windows.map((w) => w.label)`);
  assert.deepEqual(labels.sort(), ['main', 'opened-1']);
  other.close();
  for (const [args, error] of [
    [{ url: '/index.html', label: 'opened-2' }, 'relative URL without a base'],
    [{ url: 'tolvek://localhost/index.html', label: 'opened-1' }, null],
    [{ url: 'tolvek://localhost/index.html', label: 'not allowed!' }, null],
  ]) {
    const r = await call(page, { cmd: 'open_window', ...args });
    assert.equal(r.ok, false, JSON.stringify(args));
    if (error) assert.equal(r.error, error);
  }
  const after = await page.evaluate(`window.__HOST_METADATA__.__windows.map((w) => w.label)`);
  assert.deepEqual(after.sort(), ['main', 'opened-1']);
  // Asked at the same moment: the label is checked once the first is on its way, so exactly one
  // of two equal labels opens, and each call hears its own answer.
  const together = await page.evaluate(`Promise.all(['twin', 'twin', 'solo'].map((label) =>
    hostCall({ cmd: 'open_window', url: 'tolvek://localhost/index.html', label }).then(() => 'ok', (e) => e.message)))`);
  assert.deepEqual(together, ['ok', 'a window with label `twin` already exists', 'ok']);
  for (const label of ['twin', 'solo']) await mod(page, 'Window', { cmd: 'manage', label, command: { type: 'close' } });
  assert.deepEqual(await mod(page, 'Window', { cmd: 'manage', label: 'opened-1', command: { type: 'close' } }), {
    ok: true,
    value: null,
  });
});

test('the plug-in services: autostart, download with progress, file metadata', async () => {
  const entry = path.join(home, '.config', 'autostart', 'Tolvek.desktop');
  assert.deepEqual(await call(page, { cmd: 'plugin:autostart|enable' }), { ok: true, value: null });
  const exec = readFileSync(entry, 'utf8').split('\n').find((l) => l.startsWith('Exec='));
  assert.equal(exec, `Exec="${EXE}" "--flag1" "--flag2"`);
  assert.deepEqual(await call(page, { cmd: 'plugin:autostart|disable' }), { ok: true, value: null });
  assert.equal(existsSync(entry), false);

  await listen(page, 'download://progress', 'main', 'progress');
  const target = path.join(home, 'download.bin');
  const size = 300000;
  const done = await call(page, {
    cmd: 'plugin:upload|download',
    id: 4000000001,
    url: `${serverUrl}/bytes/${size}`,
    filePath: target,
    headers: { Authorization: 'Bearer t0k3n' },
  });
  assert.deepEqual(done, { ok: true, value: null });
  assert.equal(statSync(target).size, size);
  assert.equal(requests.at(-1).headers.authorization, 'Bearer t0k3n');
  const events = await waitFor('progress events', async () => {
    const e = await got(page, 'progress');
    return e.reduce((s, x) => s + x.payload.progress, 0) === size && e;
  });
  for (const e of events) {
    assert.equal(e.event, 'download://progress');
    assert.equal(e.payload.id, 4000000001);
    assert.equal(e.payload.total, size);
  }
  const failed = await call(page, { cmd: 'plugin:upload|download', id: 2, url: `${serverUrl}/nope`, filePath: path.join(home, 'nope.bin'), headers: {} });
  assert.equal(failed.ok, false);
  assert.deepEqual(readdirSync(home).filter((n) => n.startsWith('nope')), []);

  const meta = await call(page, { cmd: 'plugin:file-meta|metadata', path: target });
  assert.equal(meta.ok, true);
  assert.equal(meta.value.size, size);
  assert.equal(meta.value.isFile, true);
  assert.equal(typeof meta.value.modifiedAtMs, 'number');
  assert.equal((await call(page, { cmd: 'plugin:nothing|x' })).ok, false);
});

test('Path and Fs work on the user folders', async () => {
  assert.deepEqual(await mod(page, 'Path', { cmd: 'resolvePath', path: '', directory: 7 }), { ok: true, value: path.join(home, 'Docs') });
  assert.deepEqual(await mod(page, 'Path', { cmd: 'resolvePath', path: '', directory: 8 }), { ok: true, value: path.join(home, 'Загрузки') });
  const root = (await mod(page, 'Path', { cmd: 'join', paths: [path.join(home, 'Docs'), 'Tolvek', '', 'cache/'] })).value;
  assert.equal(root, path.join(home, 'Docs', 'Tolvek', 'cache/'));

  const deep = path.join(root, 'json');
  const refused = await mod(page, 'Fs', { cmd: 'createDir', path: deep, options: { recursive: false } });
  assert.equal(refused.ok, false);
  assert.match(refused.error, /No such file or directory/);
  assert.deepEqual(await mod(page, 'Fs', { cmd: 'createDir', path: deep, options: { recursive: true } }), { ok: true, value: null });
  const file = path.join(deep, 'index');
  const bytes = [...Buffer.from('[{"size":1}] — ok')];
  assert.deepEqual(await mod(page, 'Fs', { cmd: 'writeFile', path: file, contents: bytes }), { ok: true, value: null });
  assert.deepEqual(await mod(page, 'Fs', { cmd: 'readTextFile', path: file }), { ok: true, value: '[{"size":1}] — ok' });
  assert.deepEqual(await mod(page, 'Fs', { cmd: 'exists', path: file }), { ok: true, value: true });
  assert.equal((await mod(page, 'Fs', { cmd: 'removeDir', path: root, options: { recursive: false } })).ok, false);
  assert.deepEqual(await mod(page, 'Fs', { cmd: 'removeFile', path: file }), { ok: true, value: null });
  assert.deepEqual(await mod(page, 'Fs', { cmd: 'exists', path: file }), { ok: true, value: false });
  assert.deepEqual(await mod(page, 'Fs', { cmd: 'removeDir', path: root, options: { recursive: true } }), { ok: true, value: null });
  assert.equal(existsSync(root), false);
  assert.equal((await mod(page, 'Fs', { cmd: 'readTextFile', path: file })).ok, false);
});

const shownAt = (file) =>
  page.evaluate(`new Promise((resolve) => {
    const x = new XMLHttpRequest();
    x.onload = () => resolve(x.status === 200 ? x.responseText : null);
    x.onerror = () => resolve(null);
    // the engine itself may refuse the address as invalid: then nothing is shown either
    try {
      x.open('GET', 'tolvek-file://localhost/' + encodeURIComponent(${JSON.stringify(file)}));
      x.send();
    } catch {
      resolve(null);
    }
  })`);

test('a path with a NUL or another control character is refused by every operation and touches nothing', async () => {
  const dir = path.join(home, 'cut');
  mkdirSync(dir, { recursive: true });
  const existing = path.join(dir, 'a');
  writeFileSync(existing, 'keep me');
  for (const bad of [`${existing}\u0000b.txt`, `${existing}\nb.txt`, `${existing}\u001b`]) {
    const calls = [
      { cmd: 'write_data_to_file', path: bad, data: 'overwritten' },
      { cmd: 'get_folder_size', path: bad },
      { cmd: 'plugin:file-meta|metadata', path: bad },
      { cmd: 'plugin:upload|download', id: 9, url: `${serverUrl}/bytes/10`, filePath: bad, headers: {} },
      { cmd: 'host', __hostModule: 'Fs', message: { cmd: 'writeFile', path: bad, contents: [120] } },
      { cmd: 'host', __hostModule: 'Fs', message: { cmd: 'removeFile', path: bad } },
      { cmd: 'host', __hostModule: 'Fs', message: { cmd: 'exists', path: bad } },
      { cmd: 'host', __hostModule: 'Path', message: { cmd: 'join', paths: [dir, 'a\u0000b'] } },
    ];
    for (const c of calls) {
      const r = await call(page, c);
      assert.equal(r.ok, false, `${c.cmd} ${c.message?.cmd ?? ''} ${JSON.stringify(bad)}`);
      assert.match(r.error, /control character/, `${c.cmd} ${c.message?.cmd ?? ''}`);
    }
    // the local-file address of it shows nothing, not the file "a"
    assert.equal(await shownAt(bad), null);
  }
  assert.equal(await shownAt(existing), 'keep me');
  assert.equal(readFileSync(existing, 'utf8'), 'keep me');
  assert.deepEqual(readdirSync(dir), ['a']);
});

test('file operations on one path land in the order they were asked, also when the first is large', async () => {
  const file = path.join(home, 'ordered.json');
  const answers = await page.evaluate(`(() => {
    const fs = (message) => hostCall({ cmd: 'host', __hostModule: 'Fs', message: { path: ${JSON.stringify(file)}, ...message } });
    const bytes = (text) => [...new TextEncoder().encode(text)];
    // none awaited before the next is asked
    return Promise.all([
      fs({ cmd: 'writeFile', contents: new Array(3000000).fill(120) }),
      fs({ cmd: 'writeFile', contents: bytes('{"last":true}') }),
      fs({ cmd: 'readTextFile' }),
    ]);
  })()`);
  // (only the start of a text: a wrong answer is 3 MB long)
  const start = (v) => (typeof v === 'string' ? v.slice(0, 20) : v);
  assert.deepEqual(answers.map(start), [null, null, '{"last":true}']);
  assert.equal(start(readFileSync(file, 'utf8')), '{"last":true}');
  // the same when the later write is the write_data_to_file command
  const mixed = await page.evaluate(`Promise.all([
    hostCall({ cmd: 'host', __hostModule: 'Fs', message: { cmd: 'writeFile', path: ${JSON.stringify(file)}, contents: new Array(3000000).fill(121) } }),
    hostCall({ cmd: 'write_data_to_file', path: ${JSON.stringify(file)}, data: '{"state":2}' }),
  ])`);
  assert.deepEqual(mixed, [null, null]);
  assert.equal(start(readFileSync(file, 'utf8')), '{"state":2}');
});

test('Window and Event: a new window shares storage, is managed by label and hears only its own events', async () => {
  await page.evaluate(`localStorage.setItem('shared', 'from main')`);
  assert.deepEqual(await mod(page, 'Window', { cmd: 'createWebview', options: { label: 'room1', url: '/index.html' } }), {
    ok: true,
    value: null,
  });
  const room = await windowPage('room1');
  assert.deepEqual(await room.evaluate(`[innerWidth, innerHeight]`), [800, 600]);
  assert.equal(await room.evaluate(`localStorage.getItem('shared')`), 'from main');

  assert.deepEqual(await mod(page, 'Window', { cmd: 'manage', label: 'room1', command: { type: 'setTitle', payload: 'Звонок' } }), {
    ok: true,
    value: null,
  });
  assert.ok((await waitFor('retitled window', () => xdo(screen.display, ['search', '--name', '^Звонок$']))).length > 0);
  await mod(page, 'Window', { cmd: 'manage', label: 'room1', command: { type: 'setClosable', payload: false } });
  assert.deepEqual(await mod(page, 'Window', { cmd: 'manage', label: 'room1', command: { type: 'isClosable' } }), { ok: true, value: false });
  assert.equal((await mod(page, 'Window', { cmd: 'manage', label: 'nobody', command: { type: 'close' } })).ok, false);

  // An event about one window reaches that window's page only.
  await listen(room, 'ping', 'room1');
  await listen(page, 'ping', null);
  await mod(page, 'Event', { cmd: 'emit', event: 'ping', windowLabel: 'room1', payload: { n: 1 } });
  const heard = await waitFor('room hears ping', async () => (await got(room, 'ping')).length > 0 && got(room, 'ping'));
  assert.deepEqual(heard.map(({ event, windowLabel, payload }) => ({ event, windowLabel, payload })), [
    { event: 'ping', windowLabel: 'room1', payload: { n: 1 } },
  ]);
  // An app-wide one reaches both.
  await mod(page, 'Event', { cmd: 'emit', event: 'ping', payload: 2 });
  await waitFor('both hear', async () => (await got(room, 'ping')).length === 2 && (await got(page, 'ping')).length === 1);
  assert.deepEqual((await got(page, 'ping')).map((e) => e.payload), [2]);

  // Unlistened, nothing more arrives.
  const [{ id }] = await got(page, 'ping');
  await mod(page, 'Event', { cmd: 'unlisten', event: 'ping', eventId: id });
  await mod(page, 'Event', { cmd: 'emit', event: 'ping', payload: 3 });
  await waitFor('room hears the third', async () => (await got(room, 'ping')).length === 3);
  assert.equal((await got(page, 'ping')).length, 1);

  // A reload drops the page's listeners: the handler function exists again but is never run.
  await room.evaluate(`location.reload()`);
  room.close();
  const again = await windowPage('room1');
  await again.evaluate(`(() => { window.__got = { ping: [] }; })()`);
  await mod(page, 'Event', { cmd: 'emit', event: 'ping', windowLabel: 'room1', payload: 4 });
  await sleep(300);
  assert.deepEqual(await got(again, 'ping'), []);

  // A window whose page listens for its close request stays; the page hears the request.
  await mod(page, 'Window', { cmd: 'manage', label: 'room1', command: { type: 'setClosable', payload: true } });
  await listen(again, 'host://close-requested', 'room1', 'close');
  const [xid] = await xdo(screen.display, ['search', '--name', '^Звонок$']);
  await closeRequest(xid);
  await waitFor('close request heard', async () => (await got(again, 'close'))?.length === 1);
  assert.deepEqual(await page.evaluate(`window.__HOST_METADATA__.__windows.map((w) => w.label).sort()`), ['main', 'room1']);
  // Closing through the module destroys it at once, listener or not.
  assert.deepEqual(await mod(page, 'Window', { cmd: 'manage', label: 'room1', command: { type: 'close' } }), { ok: true, value: null });
  await waitFor('room closed', async () =>
    (await page.evaluate(`window.__HOST_METADATA__.__windows.map((w) => w.label).join()`)) === 'main');
  again.close();

  // A window without such a listener closes on a close request.
  await mod(page, 'Window', { cmd: 'createWebview', options: { label: 'room2', url: '/index.html' } });
  const second = await windowPage('room2');
  second.close();
  await mod(page, 'Window', { cmd: 'manage', label: 'room2', command: { type: 'setTitle', payload: 'second-room' } });
  const [xid2] = await waitFor('second room window', () => xdo(screen.display, ['search', '--name', '^second-room$']));
  await closeRequest(xid2);
  await waitFor('room2 closed', async () =>
    (await page.evaluate(`window.__HOST_METADATA__.__windows.map((w) => w.label).join()`)) === 'main');
  assert.equal(await page.evaluate('document.visibilityState'), 'visible');
});

test('Shell opens only what the pattern allows, Http fetches only web addresses', async () => {
  for (const allowed of ['https://example.org/page', 'tel:123', 'mailto:someone@example.org']) {
    assert.deepEqual(await mod(page, 'Shell', { cmd: 'open', path: allowed }), { ok: true, value: null }, allowed);
  }
  for (const refused of ['example.org', 'tel:1', 'file:///etc/passwd', 'javascript:alert(1)']) {
    assert.equal((await mod(page, 'Shell', { cmd: 'open', path: refused })).ok, false, refused);
  }
  const lines = await waitFor('the handler ran three times', () => {
    const l = opened().trim().split('\n').filter(Boolean);
    return l.length === 3 && l;
  });
  assert.deepEqual(lines.sort(), ['https://example.org/page', 'mailto:someone@example.org', 'tel:123']);

  const got200 = await mod(page, 'Http', { cmd: 'fetch', url: `${serverUrl}/bytes/300` });
  assert.equal(got200.ok, true);
  assert.equal(got200.value.status, 200);
  assert.equal(got200.value.headers['x-test'], 'yes');
  // the bytes as base64 in one string
  assert.equal(got200.value.encoding, 'base64');
  assert.deepEqual([...Buffer.from(got200.value.data, 'base64')], [...Buffer.alloc(300, 0).map((_, i) => (i * 13) & 0xff)]);
  assert.equal((await mod(page, 'Http', { cmd: 'fetch', url: 'ftp://example.org/x' })).ok, false);
  assert.equal((await mod(page, 'Http', { cmd: 'fetch', url: `${serverUrl}/bytes/1`, method: 'POST' })).ok, false);
});

test('Http never reaches this machine or a private network, also through a redirect, and caps the answer', async () => {
  const refused = [
    `http://127.0.0.1:${secretPort}/`,
    `http://127.0.0.2:${secretPort}/`,
    `http://localhost:${secretPort}/`, // a name, resolved first
    `http://[::1]:${secretPort}/`,
    `http://[::ffff:127.0.0.1]:${secretPort}/`,
    `http://0.0.0.0:${secretPort}/`,
    `${serverUrl}/redirect?to=${encodeURIComponent(`http://localhost:${secretPort}/after-redirect`)}`,
  ];
  for (const url of refused) {
    const r = await mod(page, 'Http', { cmd: 'httpRequest', options: { method: 'GET', url, responseType: 'binary' } });
    assert.equal(r.ok, false, url);
    assert.match(r.error, /^refused to fetch .*(this machine|private network)/, url);
  }
  assert.deepEqual(secretAsked, []);
  // A redirect within an allowed origin is followed.
  const moved = await mod(page, 'Http', { cmd: 'fetch', url: `${serverUrl}/redirect?to=${encodeURIComponent('/bytes/5')}` });
  assert.equal(moved.ok, true, moved.error);
  assert.deepEqual([...Buffer.from(moved.value.data, 'base64')], [0, 13, 26, 39, 52]);
  // An answer larger than the cap is refused, and the host answers the next call as usual.
  const big = await mod(page, 'Http', { cmd: 'fetch', url: `${serverUrl}/bytes/${17 * 1024 * 1024}` });
  assert.equal(big.ok, false);
  assert.match(big.error, /larger than/);
  assert.equal(Buffer.from((await mod(page, 'Http', { cmd: 'fetch', url: `${serverUrl}/bytes/3` })).value.data, 'base64').length, 3);
});

// Requests to the special ranges go only inside the test's own network (scripts/lib.sh's
// private_net), whose one link is 198.18.0.1/30: the addresses are put on its loopback, where the
// secret service listens on every address, so a request that got through would be heard.
function inOwnNetwork() {
  try {
    return execFileSync('ip', ['-o', 'addr', 'show', 'dev', 'tv0'], { encoding: 'utf8' }).includes('198.18.0.1/30');
  } catch {
    return false;
  }
}

test('Http reaches only global unicast addresses: the special ranges and IPv4 inside NAT64 and 6to4 are refused', { skip: !inOwnNetwork() && 'not inside a network of its own (scripts/lib.sh private_net)' }, async () => {
  const v4 = ['100.64.0.1', '100.127.255.254', '198.19.0.1', '192.0.0.8', '192.0.2.1', '192.88.99.1', '203.0.113.1', '240.0.0.1'];
  const v6 = ['fec0::1', '64:ff9b::6440:1', '2002:6440:1::1'];
  const publicOne = '100.63.255.254'; // the last address before the shared range
  for (const a of [...v4, publicOne]) spawnSync('ip', ['addr', 'add', `${a}/32`, 'dev', 'lo']);
  for (const a of v6) spawnSync('ip', ['-6', 'addr', 'add', `${a}/128`, 'dev', 'lo']);
  const at = (host) => `http://${host}:${secretPort}/`;
  const refused = [
    ...[...v4, '198.18.0.1', '224.0.0.1', '255.255.255.255'].map(at),
    ...[...v6, '64:ff9b::7f00:1', '2002:7f00:1::1', '64:ff9b::c612:1', '::ffff:100.64.0.1'].map((a) => at(`[${a}]`)),
    // after a redirect from an allowed origin, as at the first address
    `${serverUrl}/redirect?to=${encodeURIComponent(at('100.64.0.1'))}`,
    `${serverUrl}/redirect?to=${encodeURIComponent(at('[2002:6440:1::1]'))}`,
  ];
  secretAsked.length = 0;
  for (const url of refused) {
    const r = await mod(page, 'Http', { cmd: 'fetch', url });
    assert.equal(r.ok, false, url);
    assert.match(r.error, /^refused to fetch .* is not a public address/, url);
  }
  assert.deepEqual(secretAsked, []);
  // The edge of the shared range is a public address: fetched, so the refusals above were the rule's.
  const reached = await mod(page, 'Http', { cmd: 'fetch', url: at(publicOne) });
  assert.equal(reached.ok, true, reached.error);
  assert.equal(Buffer.from(reached.value.data, 'base64').toString(), 'secret');
  assert.deepEqual(secretAsked, ['/']);
  // A public address that this network cannot reach fails, and says so in other words.
  const unreachable = await mod(page, 'Http', { cmd: 'fetch', url: at('[64:ff9b::643f:fffe]') });
  assert.equal(unreachable.ok, false);
  assert.doesNotMatch(unreachable.error, /^refused to fetch/);
});

test('notifications are always permitted and shown by the host; media requests are granted', async () => {
  const notice = await page.evaluate(`(async () => {
    const asked = await Notification.requestPermission();
    const shown = await new Promise((resolve) => {
      const n = new Notification('Новое сообщение от Анна', { body: 'Привет' });
      n.onshow = () => resolve('show');
      n.onerror = () => resolve('error');
    });
    return [Notification.permission, asked, shown];
  })()`);
  assert.deepEqual(notice, ['granted', 'granted', 'show']);
  // On the desktop's notification interface, with the product's name, title and body.
  const shown = await waitFor('the system notification', () => {
    const at = monitored.indexOf('member=Notify');
    return at >= 0 && monitored.slice(at);
  });
  for (const text of ['string "Tolvek"', 'string "Новое сообщение от Анна"', 'string "Привет"']) assert.ok(shown.includes(text), shown);

  // A message's text is no markup for the notification server: no link, no picture fetched.
  monitored = '';
  await page.evaluate(`new Notification('Анна', { body: '<a href="https://x.example/">A & B</a> <img src="file:///etc/passwd">' }) && true`);
  const escaped = await waitFor('the escaped notification', () => {
    const at = monitored.indexOf('member=Notify');
    return at >= 0 && monitored.includes('string "Анна"') && monitored.slice(at);
  });
  assert.ok(escaped.includes('string "&lt;a href="https://x.example/"&gt;A &amp; B&lt;/a&gt; &lt;img src="file:///etc/passwd"&gt;"'), escaped);

  const media = await page.evaluate(`navigator.mediaDevices.getUserMedia({ audio: true, video: true })
    .then((s) => s.getTracks().map((t) => t.kind).sort(), (e) => e.name)`);
  assert.deepEqual(media, ['audio', 'video']);
  // position requests: see bridge.test.mjs
});

test('Process relaunch starts the program again and ends this one in order', async () => {
  const oldPid = host.child.pid;
  // The answer may be overtaken by the exit; the new process is known by what it was given.
  const r = await Promise.race([mod(page, 'Process', { cmd: 'relaunch' }), host.exited.then(() => null)]);
  if (r) assert.equal(r.ok, true, r.error);
  const { code } = await host.exited;
  assert.equal(code, 0);
  const marker = `TOLVEK_RELAUNCH_PID=${oldPid}`;
  const pid = await waitFor('the relaunched process', () => {
    for (const p of readdirSync('/proc').filter((n) => /^\d+$/.test(n))) {
      try {
        const environ = readFileSync(`/proc/${p}/environ`, 'utf8').split('\0');
        const exe = readFileSync(`/proc/${p}/cmdline`, 'utf8').split('\0')[0];
        if (environ.includes(marker) && exe === EXE) return Number(p);
      } catch {}
    }
    return null;
  });
  if (r) assert.equal(r.value, pid);
  try {
    // It shows a window of its own.
    await waitFor('relaunched window', async () => (await xdo(screen.display, ['search', '--onlyvisible', '--pid', String(pid)])).length > 0);
  } finally {
    process.kill(pid, 'SIGKILL');
  }
});
