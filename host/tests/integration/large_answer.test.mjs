// A large Http answer reaches the page as a file it reads once at the local-file address, not
// inside the answer: the file is private, gone once read, and gone when the program ends,
// whether in order or killed (then at the next start).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { existsSync, statSync } from 'node:fs';
import path from 'node:path';
import { connectPage, waitFor, useDisplay } from './lib.mjs';

const EXE = process.env.TOLVEK_TEST_EXE ?? path.resolve(import.meta.dirname, '../../../build/host/tests/tolvek_test_host');
const FILE_ORIGIN = 'tolvek-file://localhost/';
const screen = useDisplay();
let server;
let serverUrl;

const bodyOf = (n) => Buffer.alloc(n, 0).map((_, i) => (i * 13) & 0xff);
// a digest of the bytes, computed the same way on both sides
const DIGEST = `(b) => { let s = 0; for (let i = 0; i < b.length; i++) s = (s * 31 + b[i]) % 1000000007; return s; }`;
const digest = eval(DIGEST);

before(async () => {
  server = createServer((req, res) => {
    const n = Number(req.url.slice('/bytes/'.length));
    res.writeHead(200, { 'content-type': 'application/octet-stream', 'content-length': n });
    res.end(bodyOf(n));
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  serverUrl = `http://127.0.0.1:${server.address().port}`;
});
after(() => server?.close());

async function start(home) {
  const host = await screen.startHost({ exe: EXE, home, env: { TOLVEK_DEBUG_HTTP_ORIGINS: serverUrl } });
  const page = await connectPage(host, (t) => t.url.startsWith('tolvek://localhost/'));
  await waitFor('bridge', () => page.evaluate(`typeof window.hostCall === 'function'`));
  return { host, page };
}

const fetchBytes = (page, n) =>
  page.evaluate(`hostCall({ cmd: 'host', __hostModule: 'Http', message: { cmd: 'httpRequest', options: { method: 'GET', url: '${serverUrl}/bytes/${n}', responseType: 'binary' } } })
    .then((value) => ({ ok: true, value }), (e) => ({ ok: false, error: e.message }))`);

/** Reads an address in the page as a person's page would: XHR, bytes. */
const read = (page, url) =>
  page.evaluate(`new Promise((resolve) => {
    const x = new XMLHttpRequest();
    x.open('GET', ${JSON.stringify(url)});
    x.responseType = 'arraybuffer';
    x.onload = () => { const b = new Uint8Array(x.response ?? new ArrayBuffer(0)); resolve({ status: x.status, length: b.length, digest: (${DIGEST})(b) }); };
    x.onerror = () => resolve({ status: 'error' });
    x.send();
  })`);

const fileOf = (url) => decodeURIComponent(url.slice(FILE_ORIGIN.length));

test('a large answer comes as a private file the page reads once; a small one stays inside the answer', async () => {
  const { host, page } = await start();
  try {
    const cases = [
      { n: 3 * 1024 * 1024, encoding: 'file' },
      { n: 15 * 1024 * 1024, encoding: 'file' },
      { n: 1000, encoding: 'base64' },
    ];
    for (const { n, encoding } of cases) {
      const r = await fetchBytes(page, n);
      assert.equal(r.ok, true, r.error);
      assert.equal(r.value.encoding, encoding, `${n} bytes`);
      if (encoding === 'base64') {
        assert.equal(digest(Buffer.from(r.value.data, 'base64')), digest(bodyOf(n)));
        continue;
      }
      assert.equal(r.value.data, undefined, 'no bytes inside the answer');
      assert.ok(r.value.url.startsWith(FILE_ORIGIN), r.value.url);
      const file = fileOf(r.value.url);
      assert.equal(statSync(file).size, n);
      assert.equal(statSync(file).mode & 0o077, 0, 'only its owner may read the file');
      assert.equal(statSync(path.dirname(file)).mode & 0o077, 0, 'nor enter its folder');
      const first = await read(page, r.value.url);
      assert.deepEqual({ length: first.length, digest: first.digest }, { length: n, digest: digest(bodyOf(n)) });
      assert.equal(existsSync(file), false, 'read once, the file is gone');
      const again = await read(page, r.value.url);
      assert.notEqual(again.length, n, 'and its address gives nothing more');
    }
    page.close();
  } finally {
    await host.stop();
  }
});

test('a file never read is removed when the program ends in order, and after a killed run at the next start', async () => {
  const first = await start();
  const home = first.host.home;
  let unread = fileOf((await fetchBytes(first.page, 2 * 1024 * 1024)).value.url);
  assert.equal(existsSync(unread), true);
  // not waited for in the page: the program may be gone before its answer is
  // and on a busy machine the program may be gone before the evaluation itself is answered
  await first.page
    .evaluate(`hostCall({ cmd: 'host', __hostModule: 'Process', message: { cmd: 'exit' } }); true`)
    .catch((e) => assert.match(e.message, /the page went away/));
  assert.deepEqual(await first.host.exited, { code: 0, signal: null });
  assert.equal(existsSync(unread), false, 'an orderly end removes it');
  first.page.close();

  const killed = await start(home);
  unread = fileOf((await fetchBytes(killed.page, 2 * 1024 * 1024)).value.url);
  killed.page.close();
  killed.host.child.kill('SIGKILL');
  await killed.host.exited;
  assert.equal(existsSync(unread), true, 'a killed run cannot remove it');
  const next = await start(home);
  try {
    assert.equal(existsSync(unread), false, 'the next start removes what a killed run left');
    next.page.close();
  } finally {
    await next.host.stop();
  }
});
