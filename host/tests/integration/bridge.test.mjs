// The bridge and the two origins, on the test host (it embeds integration/web instead of the
// web client).
import { test, after, before } from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';
import { writeFileSync } from 'node:fs';
import path from 'node:path';
import { startDisplay, startHost, waitFor, connectPage } from './lib.mjs';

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

let display;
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
    res.end(`<!doctype html><title>elsewhere</title><script>${HELPER}</script>`);
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  foreign = `http://127.0.0.1:${server.address().port}/page`;
  display = await startDisplay();
  host = await startHost({ display: display.display, exe: TEST_EXE });
  page = await connectPage(host, (t) => t.url.startsWith(APP));
  await waitFor('test page', () => page.evaluate(`document.readyState === 'complete' && typeof window.hostCall === 'function'`));
});

after(async () => {
  page?.close();
  await host?.stop();
  await display?.stop();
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

test('deep addresses of the application origin get the entry page with a working bridge', async () => {
  const deep = `${APP}/call/pre_join/${encodeURIComponent(JSON.stringify({ id: 7, avatar: 'https:||cdn.example|a.png' }))}`;
  await navigate(deep);
  assert.equal(await page.evaluate('document.title'), 'host test page');
  assert.deepEqual(await call({ cmd: 'nope' }), { error: 'command nope not found' });
  await navigate(`${APP}/chats/all`);
  assert.equal(await page.evaluate('document.contentType'), 'text/html');
});

test('a page of another origin is refused by the bridge and cannot read local files', async () => {
  await navigate(foreign);
  assert.equal(typeof (await page.evaluate('typeof window.__HOST_IPC__')), 'string');
  const answer = await call({ cmd: 'no_such_command' });
  assert.match(answer.error, /refuses calls from the origin http:\/\/127\.0\.0\.1:\d+/);
  assert.doesNotMatch(answer.error, /not found/, 'the call reached no handler');
  const plugin = await call({ cmd: 'plugin:upload|download', id: 1, url: 'http://x', filePath: '/tmp/x', headers: {} });
  assert.match(plugin.error, /refuses calls/);
  const file = path.join(host.home, 'secret.txt');
  writeFileSync(file, 'secret');
  const read = await page.evaluate(`new Promise((resolve) => {
    const x = new XMLHttpRequest();
    x.open('GET', 'tolvek-file://localhost/' + encodeURIComponent(${JSON.stringify(file)}));
    x.onload = () => resolve(x.responseText);
    x.onerror = () => resolve('refused');
    x.send();
  })`);
  assert.equal(read, 'refused');
  // back home, the bridge answers again
  await navigate(`${APP}/`);
  assert.deepEqual(await call({ cmd: 'nope' }), { error: 'command nope not found' });
});
