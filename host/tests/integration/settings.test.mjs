// The settings screen of the real client inside the program: the autostart entry, the media
// cache dialog and an update offered by the development backend, all driven through the page.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, writeFileSync, readdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { connectPage, freePort, openSignedIn, waitFor, useDisplay } from './lib.mjs';

// the embedded client of a local build talks to the development backend on this port
const PORT = 8765;
const BACKEND = `http://localhost:${PORT}`;
const KEYS = process.env.TOLVEK_UPDATE_KEYS;
const UPDATE_EXE = process.env.TOLVEK_BUILD_DIR && path.join(process.env.TOLVEK_BUILD_DIR, 'tests', 'tolvek_update_client_host');
const noUpdateHost = !UPDATE_EXE || !existsSync(UPDATE_EXE) || !KEYS ? 'the update client host was not built (minisign missing)' : false;


async function backendCall(method, route, body) {
  const r = await fetch(BACKEND + route, { method, headers: { 'content-type': 'application/json' }, body: body && JSON.stringify(body) });
  assert.ok(r.ok, `${method} ${route}: ${r.status}`);
  const text = await r.text();
  return text ? JSON.parse(text) : undefined;
}

const screen = useDisplay({ backend: { env: { CONFERENCE_PORT: 'off' } } });

/** The program signed in as Анна, showing `route` of the client. */
async function signedInPage({ exe, route, home } = {}) {
  const tokens = await backendCall('POST', '/test/login', { user: 'anna_smirnova' });
  const host = await screen.startHost({ exe, home });
  await openSignedIn(host, route, { access_token: tokens.access_token, refresh_token: tokens.refresh_token });
  const page = await connectPage(host, (t) => t.url.startsWith('tolvek://localhost/'));
  return { host, page };
}

const js = (v) => JSON.stringify(v);
const attr = (page, selector, name) => page.evaluate(`document.querySelector(${js(selector)})?.getAttribute(${js(name)}) ?? null`);
const click = (page, selector) =>
  waitFor(`click ${selector}`, () => page.evaluate(`(() => { const el = document.querySelector(${js(selector)}); if (!el) return false; el.click(); return true; })()`));
/** Clicks the button (or row) whose text is exactly `text`, inside `within` when given. */
const clickText = (page, text, within = 'body') =>
  waitFor(`click "${text}"`, () =>
    page.evaluate(`(() => {
      const root = [...document.querySelectorAll(${js(within)})].pop();
      const el = root && [...root.querySelectorAll('button, [role=button]')].find((b) => b.textContent.trim() === ${js(text)} && !b.disabled);
      if (!el) return false;
      el.click();
      return true;
    })()`),
  );
const text = (page, selector) => page.evaluate(`document.querySelector(${js(selector)})?.textContent ?? null`);

/** Collects the host events `name` in the page (as the client's bridge does), into window.__heard. */
function listen(page, name) {
  return page.evaluate(`new Promise((resolve, reject) => {
    window.__heard ??= {};
    window.__heard[${js(name)}] = [];
    const id = () => crypto.getRandomValues(new Uint32Array(1))[0];
    const handler = id(), ok = id(), bad = id();
    window['_' + handler] = (e) => window.__heard[${js(name)}].push(e.payload);
    window['_' + ok] = () => resolve(true);
    window['_' + bad] = (e) => reject(new Error(String(e)));
    window.__HOST_IPC__({ cmd: 'host', __hostModule: 'Event', message: { cmd: 'listen', event: ${js(name)}, windowLabel: null, handler }, callback: ok, error: bad });
  })`);
}
const heard = (page, name) => page.evaluate(`window.__heard?.[${js(name)}] ?? []`);

test('the autostart switch writes and removes the XDG entry, and shows the entry the host finds', async () => {
  const { host, page } = await signedInPage({ route: '/profile/app_settings' });
  const entry = path.join(host.home, '.config/autostart/Tolvek.desktop');
  const toggle = '[role=switch][aria-label="Автостарт"]';
  await waitFor('autostart switch', async () => (await attr(page, toggle, 'aria-checked')) === 'false');
  assert.equal(existsSync(entry), false);

  await click(page, toggle);
  await waitFor('entry written', () => existsSync(entry));
  const body = readFileSync(entry, 'utf8');
  assert.match(body, /^Exec=".*tolvek" "--flag1" "--flag2"$/m);
  assert.equal(await attr(page, toggle, 'aria-checked'), 'true');

  await click(page, toggle);
  await waitFor('entry removed', () => !existsSync(entry));
  assert.equal(await attr(page, toggle, 'aria-checked'), 'false');

  // an entry made outside the program (the stored setting says off) shows as on, and opening sends nothing
  writeFileSync(entry, body);
  await page.evaluate('location.reload(), true');
  await waitFor('switch shows the entry', async () => (await attr(page, toggle, 'aria-checked')) === 'true');
  assert.equal(readFileSync(entry, 'utf8'), body);
  page.close();
});

test('the cache dialog measures the media cache by kind and clears one kind, then everything', async () => {
  const home = mkdtempSync(path.join(tmpdir(), 'tolvek-home-'));
  const cache = path.join(home, 'Documents/Tolvek/cache');
  const files = { 'img/a.png': 2_000_000, 'video/b.mp4': 3_000_000, 'video/c.mp4': 1_000_000, 'document/d.pdf': 500_000 };
  for (const [name, size] of Object.entries(files)) {
    mkdirSync(path.dirname(path.join(cache, name)), { recursive: true });
    writeFileSync(path.join(cache, name), Buffer.alloc(size, 1));
  }
  writeFileSync(path.join(cache, 'indexing'), '[]');
  const { page } = await signedInPage({ route: '/profile/app_settings', home });
  await click(page, '[data-row="cache"]');
  // the client keeps its own query-cache file in the cache too ("Системный кэш"), written whenever it likes
  const rows = () =>
    page.evaluate(`[...document.querySelectorAll('[data-category]')].filter((r) => r.dataset.category !== 'json').map((r) => r.textContent)`);
  await waitFor('measured rows', async () => (await rows()).length === 3);
  assert.deepEqual(await rows(), ['Изображения2.0 MB', 'Видео4.0 MB', 'Документы500.0 kB']);
  assert.equal(await text(page, '[data-testid="cache-clear-all"]'), 'Очистить все  6.5 MB');

  await click(page, '[aria-label="Очистить: Видео"]');
  await clickText(page, 'Да, очистить', '[role=dialog]');
  await waitFor('video row gone', async () => (await rows()).length === 2);
  assert.equal(existsSync(path.join(cache, 'video')), false);
  assert.equal(existsSync(path.join(cache, 'img/a.png')), true);
  assert.equal(await text(page, '[data-testid="cache-clear-all"]'), 'Очистить все  2.5 MB');

  await click(page, '[data-testid="cache-clear-all"]');
  await clickText(page, 'Да, очистить', '[role=dialog]');
  await waitFor('all cleared', async () => (await text(page, '[data-testid="cache-clear-all"]')) === 'Нет кэшированных файлов');
  for (const kind of ['img', 'video', 'document']) assert.equal(existsSync(path.join(cache, kind)), false, kind);
  assert.equal(existsSync(path.join(cache, 'indexing')), false);
  page.close();
});

// signed under the package's own file name, which minisign puts into the trusted comment
function sign(work, bytes) {
  const file = path.join(mkdtempSync(path.join(work, 'pkg-')), 'tolvek-0.0.149.tar.gz');
  writeFileSync(file, bytes);
  // the release step signs the version and the file name in the trusted comment
  const trusted = `timestamp:${Math.floor(Date.now() / 1000)}\tversion:0.0.149\tfile:${path.basename(file)}`;
  execFileSync('minisign', ['-S', '-s', path.join(KEYS, 'test.key'), '-m', file, '-x', `${file}.minisig`, '-t', trusted], { input: '' });
  return readFileSync(`${file}.minisig`, 'utf8');
}

/** Serves the package in two halves; the second waits until `release()` is called. */
async function packageServer(bytes) {
  let release;
  const held = new Promise((r) => (release = r));
  const server = http.createServer(async (req, res) => {
    res.writeHead(200, { 'content-type': 'application/gzip', 'content-length': bytes.length });
    const half = Math.floor(bytes.length / 2);
    res.write(bytes.subarray(0, half));
    await held;
    res.end(bytes.subarray(half));
  });
  const port = await freePort();
  await new Promise((r) => server.listen(port, '127.0.0.1', r));
  return { url: `http://127.0.0.1:${port}/tolvek-0.0.149.tar.gz`, release, close: () => server.close() };
}

/** Publishes a release, starts the program and waits for its update page. */
async function offered(bytes, signature) {
  const served = await packageServer(bytes);
  await backendCall('POST', '/test/release', { release: { version: '0.0.149', notes: 'fixes', date: '2026-12-01T10:00:00Z', url: served.url, signature } });
  const { host, page } = await signedInPage({ exe: UPDATE_EXE, route: '/chats/all' });
  await waitFor('update page', async () => (await page.evaluate('location.pathname')) === '/update' && (await text(page, '[data-testid="update-page"]'))?.includes('Доступно обновление'));
  for (const e of ['host://update-status', 'host://update-download-progress']) await listen(page, e);
  return { host, page, served };
}

test('an update published on the backend is offered, downloaded with progress, verified and handed to the installer', { skip: noUpdateHost }, async () => {
  const work = mkdtempSync(path.join(tmpdir(), 'tolvek-release-'));
  const pkg = Buffer.from('tolvek 0.0.149 '.repeat(40000));
  const { host, page, served } = await offered(pkg, sign(work, pkg));
  try {
    await clickText(page, 'Обновить');
    const progress = await waitFor('download progress', async () => {
      const p = await heard(page, 'host://update-download-progress');
      return p.length ? p : null;
    });
    assert.equal(progress[0].contentLength, pkg.length);
    assert.ok(progress[0].chunkLength > 0 && progress[0].chunkLength < pkg.length);
    served.release();
    assert.deepEqual(await host.exited, { code: 0, signal: null });
    const installed = path.join(host.home, 'installed-package');
    await waitFor('installer step ran', () => existsSync(installed) && readFileSync(installed).equals(pkg));
  } finally {
    served.release();
    served.close();
    page.close();
  }
});

test('a tampered update is refused with its message and nothing is installed', { skip: noUpdateHost }, async () => {
  const work = mkdtempSync(path.join(tmpdir(), 'tolvek-release-'));
  const pkg = Buffer.from('tolvek 0.0.149 '.repeat(1000));
  const { host, page, served } = await offered(Buffer.concat([pkg, Buffer.from('!')]), sign(work, pkg));
  served.release();
  try {
    await clickText(page, 'Обновить');
    const error = await waitFor('refusal', async () => (await heard(page, 'host://update-status')).find((s) => s.status === 'ERROR'));
    assert.equal(error.error, 'the package signature does not verify');
    assert.equal(host.child.exitCode, null, 'still running');
    assert.equal(existsSync(path.join(host.home, 'installed-package')), false);
    // the window stays where the button was pressed
    assert.equal(await page.evaluate('location.pathname'), '/update');
    assert.deepEqual(readdirSync(host.home).filter((f) => f.startsWith('installed')), []);

    // "Пропустить" goes back; the settings list checks again and offers the update with its button
    await clickText(page, 'Пропустить');
    await waitFor('back on the chat list', async () => (await page.evaluate('location.pathname')) === '/chats/all');
    await page.evaluate(`history.pushState({}, '', '/profile/app_settings'), dispatchEvent(new PopStateEvent('popstate')), true`);
    const button = await waitFor('update button', () =>
      page.evaluate(`(() => { const b = [...document.querySelectorAll('[data-row="app"] button')].find((x) => x.textContent === 'Обновить'); if (!b) return null; const r = b.getBoundingClientRect(); return { width: r.width, height: r.height }; })()`),
    );
    assert.deepEqual(button, { width: 90, height: 30 });
  } finally {
    served.close();
    page.close();
    await host.stop();
  }
});
