// The bridge and the two origins, on the test host (it embeds integration/web instead of the
// web client).
import { test, after, before } from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';
import { writeFileSync } from 'node:fs';
import path from 'node:path';
import { waitFor, connectPage, useDisplay } from './lib.mjs';

const TEST_EXE = process.env.TOLVEK_TEST_EXE ?? path.resolve(import.meta.dirname, '../../../build/host/tests/tolvek_test_host');
const APP = 'tolvek://localhost';

// The same helper the test page carries, for pages of other origins.
const HELPER = `window.hostCall = function (message) {
  return new Promise(function (resolve, reject) {
    var ids = new Uint32Array(2); crypto.getRandomValues(ids);
    var ok = '_' + ids[0], bad = '_' + ids[1];
    function done() { delete window[ok]; delete window[bad]; }
    window[ok] = function (v) { done(); resolve(v); };
    window[bad] = function (e) { done(); reject(new Error(e)); };
    window.__HOST_IPC__(Object.assign({}, message, { callback: ids[0], error: ids[1] }));
  });
};`;

// Posts a text to the host straight through the channel's transport, as a page that skips the
// host's own script can: a write of the host object's `message` property (its first own, after
// QObject's objectName).
const RAW = `window.rawPost = function (text) {
  qt.webChannelTransport.send(JSON.stringify({ type: 9, object: 'host', property: 1, value: text }));
};`;

const screen = useDisplay();
let host;
let page;
let server;
let foreign;

async function navigate(url) {
  await page.send('Page.navigate', { url });
  await waitFor(`page at ${url}`, () =>
    page.evaluate(`location.href === ${JSON.stringify(url)} && document.readyState === 'complete' && typeof window.hostCall === 'function'`),
  );
}

const call = (message) =>
  page.evaluate(`hostCall(${JSON.stringify(message)}).then((v) => ({ ok: v }), (e) => ({ error: e.message }))`);

before(async () => {
  server = http.createServer((req, res) => {
    res.writeHead(200, { 'content-type': 'text/html' });
    res.end(`<!doctype html><title>elsewhere</title><script>${HELPER}${RAW}</script>`);
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  foreign = `http://127.0.0.1:${server.address().port}/page`;
  // fake devices: a granted camera answers at once, a refused one with NotAllowedError
  host = await screen.startHost({
    exe: TEST_EXE,
    env: { QTWEBENGINE_CHROMIUM_FLAGS: '--disable-gpu --no-first-run --disable-background-networking --use-fake-device-for-media-stream' },
  });
  page = await connectPage(host, (t) => t.url.startsWith(APP));
  await waitFor('test page', () => page.evaluate(`document.readyState === 'complete' && typeof window.hostCall === 'function'`));
});

after(async () => {
  page?.close();
  server?.close();
});

test('the page script sets up the host globals before the page runs', async () => {
  const globals = await page.evaluate(`({
    host: window.__HOST__,
    ipc: typeof window.__HOST_IPC__,
    meta: window.__HOST_METADATA__,
    hidden: typeof window.QWebChannel,
  })`);
  assert.deepEqual(globals.host, { appOrigin: APP, fileOrigin: 'tolvek-file://localhost' });
  assert.equal(globals.ipc, 'function');
  assert.deepEqual(globals.meta, { __windows: [{ label: 'main' }], __currentWindow: { label: 'main' } });
  assert.equal(globals.hidden, 'undefined', 'the channel library stays out of the page');
});

test('calls from the application origin are answered through the one-shot functions', async () => {
  const answers = await Promise.all([
    call({ cmd: 'no_such_command', a: '1' }),
    call({ cmd: 'Get_device_name' }),
    call({ cmd: 'get_device_name ' }),
    call({ cmd: 'plugin:no-such-service|run' }),
    call({ cmd: 'host', __hostModule: 'NoSuchModule', message: { cmd: 'x' } }),
  ]);
  assert.deepEqual(answers, [
    { error: 'command no_such_command not found' },
    { error: 'command Get_device_name not found' },
    { error: 'command get_device_name  not found' },
    { error: 'plugin no-such-service not found' },
    { error: 'module NoSuchModule not found' },
  ]);
  const leftovers = await page.evaluate(`Object.keys(window).filter((k) => /^_\\d+$/.test(k)).length`);
  assert.equal(leftovers, 0);
});

test('a call crosses the channel once: nothing comes back on it, the answer alone reaches the page', async () => {
  // every message the channel brings this page, heard before the channel's own script takes it
  const r = await page.evaluate(`(async () => {
    const t = qt.webChannelTransport;
    const own = t.onmessage;
    const heard = [];
    t.onmessage = function (m) { heard.push(String(m.data).slice(0, 100)); return own.apply(this, arguments); };
    try {
      const names = [];
      for (let i = 0; i < 10; i++) names.push(await hostCall({ cmd: 'get_device_name' }));
      const local = [];
      for (let i = 0; i < 5; i++) local.push(await hostCall({ cmd: '__initialized' }));
      return { names: [...new Set(names)], local, heard };
    } finally {
      t.onmessage = own;
    }
  })()`);
  assert.equal(r.names.length, 1, 'every call answered');
  assert.deepEqual(r.local, [null, null, null, null, null]);
  assert.deepEqual(r.heard, [], 'no reply of the channel besides the answers');
});

test('a local file is served whole, or in part for a range request', async () => {
  const file = path.join(host.home, 'cached picture.png');
  const bytes = Buffer.alloc(4096);
  for (let i = 0; i < bytes.length; i++) bytes[i] = (i * 7) & 0xff;
  bytes.set([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  writeFileSync(file, bytes);
  const url = `tolvek-file://localhost/${encodeURIComponent(file)}`;
  const get = (range) =>
    page.evaluate(`new Promise((resolve) => {
      const x = new XMLHttpRequest();
      x.open('GET', ${JSON.stringify(url)});
      x.responseType = 'arraybuffer';
      ${range ? `x.setRequestHeader('Range', ${JSON.stringify(range)});` : ''}
      x.onload = () => resolve({ status: x.status, type: x.getResponseHeader('content-type'), bytes: Array.from(new Uint8Array(x.response)) });
      x.onerror = () => resolve({ status: 0 });
      x.send();
    })`);
  const whole = await get();
  assert.equal(whole.status, 200);
  assert.equal(whole.type, 'image/png');
  assert.deepEqual(Buffer.from(whole.bytes), bytes);
  const part = await get('bytes=0-1023');
  assert.equal(part.status, 206);
  assert.deepEqual(Buffer.from(part.bytes), bytes.subarray(0, 1024));
  const middle = await get('bytes=2048-2051');
  assert.equal(middle.status, 206);
  assert.deepEqual(Buffer.from(middle.bytes), bytes.subarray(2048, 2052));
  const missing = await page.evaluate(`new Promise((resolve) => {
    const x = new XMLHttpRequest();
    x.open('GET', 'tolvek-file://localhost/' + encodeURIComponent('/no/such/file.png'));
    x.onload = () => resolve(x.status);
    x.onerror = () => resolve('error');
    x.send();
  })`);
  assert.notEqual(missing, 200);
});

test('an application page reaches disk only through the local-file origin, never by file: addresses', async () => {
  // a real picture on disk, shown through the local-file origin but not as file:
  const file = path.join(host.home, 'dot.png');
  writeFileSync(file, Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==', 'base64'));
  const shows = (src) =>
    page.evaluate(`new Promise((resolve) => {
      const img = new Image();
      img.onload = () => resolve(img.naturalWidth === 1 ? 'shown' : 'odd');
      img.onerror = () => resolve('refused');
      setTimeout(() => resolve('no answer'), 10000);
      img.src = ${JSON.stringify(src)};
    })`);
  assert.equal(await shows(`tolvek-file://localhost/${encodeURIComponent(file)}`), 'shown');
  assert.equal(await shows(`file://${file}`), 'refused');
  const read = await page.evaluate(`new Promise((resolve) => {
    const x = new XMLHttpRequest();
    x.open('GET', 'file:///etc/hostname');
    x.onload = () => resolve(x.responseText);
    x.onerror = () => resolve('refused');
    try { x.send(); } catch (e) { resolve('refused'); }
  })`);
  assert.equal(read, 'refused');
  const framed = await page.evaluate(`new Promise((resolve) => {
    const f = document.createElement('iframe');
    f.src = 'file:///etc/hostname';
    f.onload = () => { try { resolve(f.contentDocument?.body?.textContent ? 'read' : 'empty'); } catch { resolve('refused'); } f.remove(); };
    document.body.appendChild(f);
    setTimeout(() => { resolve('refused'); f.remove(); }, 5000);
  })`);
  assert.notEqual(framed, 'read');
});

test('deep addresses of the application origin get the entry page with a working bridge', async () => {
  const deep = `${APP}/call/pre_join/${encodeURIComponent(JSON.stringify({ id: 7, avatar: 'https:||cdn.example|a.png' }))}`;
  await navigate(deep);
  assert.equal(await page.evaluate('document.title'), 'host test page');
  assert.deepEqual(await call({ cmd: 'nope' }), { error: 'command nope not found' });
  await navigate(`${APP}/chats/all`);
  assert.equal(await page.evaluate('document.contentType'), 'text/html');
});

// A user of getUserMedia: 'granted' or the error's name.
const CAMERA = `navigator.mediaDevices.getUserMedia({ video: true }).then((s) => { s.getTracks().forEach((t) => t.stop()); return 'granted'; }, (e) => e.name)`;

test('a page of another origin learns nothing of the host and gets no answer, file or device', async () => {
  await navigate(`${APP}/`);
  assert.equal(await page.evaluate(CAMERA), 'granted', 'the application origin has the camera');
  await navigate(foreign);
  assert.deepEqual(
    await page.evaluate(`[typeof window.__HOST_IPC__, typeof window.__HOST__, typeof window.__HOST_METADATA__, String(Notification.permission)]`),
    ['undefined', 'undefined', 'undefined', 'default'],
    'no bridge, no window label, no notification stand-in',
  );
  // straight through the transport: dropped unread, no answer of any kind
  const before = host.stderr.length;
  await page.evaluate(`window.__answers = []; window._71 = (v) => __answers.push(['ok', v]); window._72 = (e) => __answers.push(['error', e]);
    rawPost(JSON.stringify({ cmd: 'get_device_name', callback: 71, error: 72 })); true`);
  await waitFor('the host drops it', () => /bridge: a message from http:\/\/127\.0\.0\.1:\d+ was dropped/.test(host.stderr.slice(before)));
  await navigate(`${APP}/`);  // a later answer could only have reached the old document
  assert.equal(await page.evaluate(CAMERA), 'granted');
  await navigate(foreign);
  assert.deepEqual(await page.evaluate('window.__answers ?? []'), []);
  assert.equal(await page.evaluate(CAMERA), 'NotAllowedError', 'another origin gets no camera');

  const file = path.join(host.home, 'secret.png');
  writeFileSync(file, Buffer.from('89504e470d0a1a0a0000000d49484452000000010000000108060000001f15c4890000000d49444154789c6360f8cf00000301010018dd8db00000000049454e44ae426082', 'hex'));
  const local = `tolvek-file://localhost/${encodeURIComponent(file)}`;
  const loads = (tag) => `new Promise((resolve) => {
    const e = document.createElement(${JSON.stringify(tag)});
    e.onload = e.onloadeddata = () => resolve('loaded');
    e.onerror = () => resolve('refused');
    e.src = ${JSON.stringify(local)};
    document.body.append(e);
  })`;
  const xhr = `new Promise((resolve) => {
    const x = new XMLHttpRequest();
    x.open('GET', ${JSON.stringify(local)});
    x.onload = () => resolve(x.responseText.length ? 'loaded' : 'empty');
    x.onerror = () => resolve('refused');
    x.send();
  })`;
  assert.deepEqual([await page.evaluate(loads('img')), await page.evaluate(loads('video')), await page.evaluate(xhr)], ['refused', 'refused', 'refused']);
  await navigate(`${APP}/`);
  assert.equal(await page.evaluate(loads('img')), 'loaded', 'the application origin shows the same file');
  assert.deepEqual(await call({ cmd: 'nope' }), { error: 'command nope not found' }, 'back home, the bridge answers again');
});

test('a frame of another origin inside an application page reaches no bridge and gets no device', async () => {
  await navigate(`${APP}/`);
  const frameUrl = foreign.replace('/page', '/frame');
  await page.evaluate(`new Promise((resolve) => {
    const f = document.createElement('iframe');
    f.allow = 'camera; microphone; geolocation';
    f.onload = () => resolve(true);
    f.src = ${JSON.stringify(frameUrl)};
    document.body.append(f);
  })`);
  const frames = await page.send('Page.getFrameTree');
  const child = frames.frameTree.childFrames?.[0]?.frame;
  assert.ok(child, 'the frame is there');
  const { executionContextId } = await new Promise((resolve) => {
    page.onEvent = (m) => m.method === 'Runtime.executionContextCreated' && m.params.context.auxData?.frameId === child.id && resolve({ executionContextId: m.params.context.id });
    page.send('Runtime.enable');
  });
  const inFrame = async (expression) => {
    const r = await page.send('Runtime.evaluate', { expression, contextId: executionContextId, awaitPromise: true, returnByValue: true });
    return r.result.value;
  };
  assert.deepEqual(await inFrame(`[typeof window.__HOST_IPC__, typeof window.__HOST_METADATA__, typeof window.qt]`), ['undefined', 'undefined', 'undefined']);
  assert.equal(await inFrame(CAMERA), 'NotAllowedError');
  assert.equal(await page.evaluate(CAMERA), 'granted', 'the page around it keeps its camera');
  await page.send('Runtime.disable');
});

test('a value too deep or a message too large is that call\'s error, and the host runs on', async () => {
  await navigate(`${APP}/`);
  await page.evaluate(`${RAW} true`);
  const deep = `'['.repeat(100000) + ']'.repeat(100000)`;
  // through the page script (which writes the message down) and straight to the host
  const viaScript = await call({ cmd: 'host', __hostModule: 'Event', message: { cmd: 'emit', event: 'deep' } }).then(() =>
    page.evaluate(`(() => { let v = []; for (let i = 0; i < 100000; i++) v = [v];
      return hostCall({ cmd: 'host', __hostModule: 'Event', message: { cmd: 'emit', event: 'deep', payload: v } }).then(() => 'answered', (e) => e.message); })()`),
  );
  assert.notEqual(viaScript, 'answered');
  const raw = (body) => page.evaluate(`new Promise((resolve) => {
    window._81 = (v) => resolve({ ok: v }); window._82 = (e) => resolve({ error: e });
    rawPost('{"callback":81,"error":82,' + ${body} + '}');
  })`);
  const cases = [
    { what: 'a module name nested 100,000 deep', body: `'"cmd":"host","__hostModule":' + ${deep}`, error: /nested deeper/ },
    { what: 'an event payload nested 100,000 deep', body: `'"cmd":"host","__hostModule":"Event","message":{"cmd":"emit","event":"x","payload":' + ${deep} + '}'`, error: /nested deeper/ },
    { what: 'a download id nested 100,000 deep', body: `'"cmd":"plugin:upload|download","url":"http://127.0.0.1:1/","filePath":"/tmp/x","id":' + ${deep}`, error: /nested deeper/ },
    { what: 'a message of 40 MB', body: `'"cmd":"write_data_to_file","path":"/tmp/x","data":"' + 'x'.repeat(40 << 20) + '"'`, error: /larger than the host accepts/ },
  ];
  for (const c of cases) {
    const answer = await raw(c.body);
    assert.match(answer.error ?? '', c.error, c.what);
  }
  assert.equal(host.child.exitCode, null, 'the host is still running');
  assert.deepEqual(await call({ cmd: 'nope' }), { error: 'command nope not found' });
});

test('without a position source on the system, a position request is refused at once rather than left to time out', async () => {
  await navigate(`${APP}/`);
  // 1: PERMISSION_DENIED; a request granted and never answered ends in 3: TIMEOUT
  const code = await page.evaluate(`new Promise((resolve) =>
    navigator.geolocation.getCurrentPosition(() => resolve('position'), (e) => resolve(e.code), { timeout: 20000 }))`);
  assert.equal(code, 1);
});
