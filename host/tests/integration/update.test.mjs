// The update service driven from a page, against a local update server, with a key pair and an
// installer step of the tests' own (built into the update test host).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { startDisplay, startHost, waitFor, connectPage } from './lib.mjs';
import { listenInPage, heard, emitFromPage } from './services_helpers.mjs';

const EXE = process.env.TOLVEK_UPDATE_TEST_EXE;
const KEYS = process.env.TOLVEK_UPDATE_KEYS;
const PORT = Number(process.env.TOLVEK_TEST_UPDATE_PORT ?? 47613);
const skip = !EXE || !KEYS ? 'the update test host was not built (minisign missing)' : false;

// The five endpoints as the test host has them, in order.
const tail = '/linux/v0.0.148';
const ENDPOINTS = [
  `/dev-chat/api/v1/files/get_latest_desktop_release_from_github${tail}`,
  `/prod-api/api/v2/release${tail}`,
  `/dev-api/api/v2/release${tail}`,
  `/dev-chat/api/v2/files/get_latest_desktop_release${tail}`,
  `/prod-chat/api/v2/files/get_latest_desktop_release${tail}`,
];

let screen;
let server;
let routes = {};
let asked = [];
const stalled = [];
before(async () => {
  if (skip) return;
  screen = await startDisplay();
  server = http.createServer((req, res) => {
    asked.push(req.url);
    const r = routes[req.url];
    if (!r) return res.writeHead(404).end('not here');
    if (r.stall) {
      // the first bytes, then nothing until the test ends
      res.writeHead(200, { 'content-type': 'application/gzip', 'content-length': String(r.stall) });
      res.write(Buffer.alloc(4096, 7));
      stalled.push(res);
      return;
    }
    res.writeHead(r.status, { 'content-type': r.type ?? 'application/json' }).end(r.status === 204 ? undefined : r.body);
  });
  await new Promise((resolve, reject) => server.once('error', reject).listen(PORT, '127.0.0.1', resolve));
});
after(async () => {
  for (const res of stalled) res.destroy();
  server?.close();
  await screen?.stop();
});

const work = mkdtempSync(path.join(tmpdir(), 'tolvek-update-'));

// A release is signed with its version and file name in the trusted comment, as the release step
// does (`comment` null: minisign's default comment, which names the file only).
function sign(bytes, secretKey = path.join(KEYS, 'test.key'), name = 'tolvek.tar.gz', version = '0.0.149', comment) {
  const file = path.join(mkdtempSync(path.join(work, 'pkg-')), name);
  writeFileSync(file, bytes);
  const trusted = comment === undefined ? ['-t', `timestamp:${Math.floor(Date.now() / 1000)}\tversion:${version}\tfile:${name}`] : [];
  execFileSync('minisign', ['-S', '-s', secretKey, '-m', file, '-x', `${file}.minisig`, ...trusted], { input: '' });
  return readFileSync(`${file}.minisig`, 'utf8');
}

function release(version, signature) {
  return JSON.stringify({ version, notes: 'fixes', date: '2026-12-01', url: `http://127.0.0.1:${PORT}/files/tolvek.tar.gz`, signature });
}

async function startPage() {
  const host = await startHost({ display: screen.display, exe: EXE });
  const page = await connectPage(host, (t) => t.url.startsWith('tolvek://localhost/'));
  for (const e of ['host://update-status', 'host://update-available', 'host://update-download-progress']) await listenInPage(page, e);
  return { host, page };
}

const statuses = async (page) => (await heard(page, 'host://update-status')).map((e) => e.payload);

async function check(page) {
  await emitFromPage(page, 'host://update');
  return waitFor('check answered', async () => {
    const s = (await statuses(page)).filter((p) => p.status === 'UPTODATE' || p.status === 'ERROR');
    const a = await heard(page, 'host://update-available');
    return s.length || a.length ? { status: s[0], available: a[0]?.payload } : null;
  });
}

test('an endpoint answering 204 means up to date, and no other is asked', { skip }, async () => {
  routes = { [ENDPOINTS[0]]: { status: 204 }, [ENDPOINTS[1]]: { status: 200, body: release('0.0.149', 'x') } };
  asked = [];
  const { host, page } = await startPage();
  try {
    const r = await check(page);
    assert.deepEqual(r.status, { status: 'UPTODATE', request: 'check' });
    assert.equal(r.available, undefined);
    assert.deepEqual(asked, [ENDPOINTS[0]]);
  } finally {
    page.close();
    await host.stop();
  }
});

test('failing endpoints are passed over until one announces a newer release', { skip }, async () => {
  routes = { [ENDPOINTS[0]]: { status: 500, body: 'down' }, [ENDPOINTS[1]]: { status: 200, body: release('0.0.150', 'x') } };
  asked = [];
  const { host, page } = await startPage();
  try {
    const r = await check(page);
    assert.equal(r.status, undefined);
    assert.equal(r.available.version, '0.0.150');
    assert.deepEqual(asked, ENDPOINTS.slice(0, 2));
  } finally {
    page.close();
    await host.stop();
  }
});

test('every endpoint failing reports ERROR with the reason', { skip }, async () => {
  routes = {};
  asked = [];
  const { host, page } = await startPage();
  try {
    const r = await check(page);
    assert.equal(r.status.status, 'ERROR');
    assert.match(r.status.error, /status 404/);
    assert.deepEqual(asked, ENDPOINTS);
  } finally {
    page.close();
    await host.stop();
  }
});

test('a package whose signature verifies goes to the installer and the program ends with 0', { skip }, async () => {
  const pkg = Buffer.from('tolvek 0.0.149 package '.repeat(5000));
  routes = { [ENDPOINTS[0]]: { status: 200, body: release('0.0.149', sign(pkg)) }, '/files/tolvek.tar.gz': { status: 200, body: pkg, type: 'application/gzip' } };
  const { host, page } = await startPage();
  try {
    await check(page);
    // twice: the second is ignored while the first runs; the answers never come, the host ends
    const install = JSON.stringify({ cmd: 'host', __hostModule: 'Event', message: { cmd: 'emit', event: 'host://update-install' } });
    // the program may end before it answers this evaluation
    page.evaluate(`window.hostCall(${install}); window.hostCall(${install}); true`).catch(() => {});
    assert.deepEqual(await host.exited, { code: 0, signal: null });
    const installed = path.join(host.home, 'installed-package');
    await waitFor('installer ran', () => existsSync(installed) && readFileSync(installed).equals(pkg));
  } finally {
    page.close();
    await host.stop();
  }
});

test('a tampered package or one signed by another key reports ERROR and installs nothing', { skip }, async () => {
  const other = path.join(work, 'other');
  execFileSync('minisign', ['-G', '-W', '-p', `${other}.pub`, '-s', `${other}.key`], { input: '' });
  const pkg = Buffer.from('the real package');
  const cases = [
    { name: 'tampered', served: Buffer.from('the real package, changed'), signature: sign(pkg) },
    { name: 'wrong key', served: pkg, signature: sign(pkg, `${other}.key`) },
    { name: 'signed as another file', served: pkg, signature: sign(pkg, undefined, 'tolvek-tools.tar.gz') },
    // an older package of this key announced as newer, and one whose signature names no version
    { name: 'older signed, announced newer', served: pkg, signature: sign(pkg, undefined, undefined, '0.0.140'), announced: '99.0.0', why: /version 0\.0\.140, not for 99\.0\.0/ },
    { name: 'no signed version', served: pkg, signature: sign(pkg, undefined, undefined, undefined, null), why: /names no version/ },
  ];
  for (const c of cases) {
    routes = { [ENDPOINTS[0]]: { status: 200, body: release(c.announced ?? '0.0.149', c.signature) }, '/files/tolvek.tar.gz': { status: 200, body: c.served } };
    const { host, page } = await startPage();
    try {
      await check(page);
      await emitFromPage(page, 'host://update-install');
      const error = await waitFor(`${c.name}: refused`, async () => (await statuses(page)).find((p) => p.status === 'ERROR'));
      assert.ok(error.error, c.name);
      if (c.why) assert.match(error.error, c.why, c.name);
      assert.deepEqual((await statuses(page)).map((p) => p.status), ['PENDING', 'DOWNLOADED', 'ERROR'], c.name);
      assert.equal(host.child.exitCode, null, `${c.name}: still running`);
      assert.equal(existsSync(path.join(host.home, 'installed-package')), false, `${c.name}: nothing installed`);
    } finally {
      page.close();
      await host.stop();
    }
  }
});

test('the program ends in order while an update downloads', { skip }, async () => {
  routes = { [ENDPOINTS[0]]: { status: 200, body: release('0.0.149', 'x') }, '/files/tolvek.tar.gz': { stall: 50_000_000 } };
  const { host, page } = await startPage();
  try {
    await check(page);
    await emitFromPage(page, 'host://update-install');
    await waitFor('download under way', async () => (await heard(page, 'host://update-download-progress')).length > 0);
    page.evaluate(`hostCall(${JSON.stringify({ cmd: 'host', __hostModule: 'Process', message: { cmd: 'exit', exitCode: 0 } })})`).catch(() => {});
    assert.deepEqual(await host.exited, { code: 0, signal: null }, host.stderr);
    assert.equal(existsSync(path.join(host.home, 'installed-package')), false);
  } finally {
    page.close();
    await host.stop();
  }
});
