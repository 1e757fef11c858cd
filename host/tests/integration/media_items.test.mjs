import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';
import { connectPage, openSignedIn, waitFor, useDisplay } from './lib.mjs';
import { closeWindow, hostWindows, mainWindow } from './services_helpers.mjs';

// The kit's media items inside the real host window: a saved document lands in Downloads/Tolvek with the toast once
// it is written and another file of the same name gets a free name; media seen once play again from the disk cache;
// closing the window ends the track and hides the window as ever.
const PORT = 8765;
const BACKEND = `http://localhost:${PORT}`;
const webDir = path.resolve(import.meta.dirname, '../../../web');


/** The kit's document items as one script (built by web/tests/host-media), to run inside the app's page. */
async function buildItemsScript() {
  const out = mkdtempSync(path.join(tmpdir(), 'tolvek-media-script-'));
  await promisify(execFile)(process.execPath, [path.join(webDir, 'node_modules/vite/bin/vite.js'), 'build', '-c', 'tests/host-media/vite.config.ts', '--outDir', out, '--logLevel', 'warn'], {
    cwd: webDir,
    env: { ...process.env, VITE_DEBUG: '1' },
  });
  return { js: readFileSync(path.join(out, 'bundle.js'), 'utf8'), css: readFileSync(path.join(out, 'bundle.css'), 'utf8') };
}

const screen = useDisplay();

async function api(token, p) {
  const res = await fetch(`${BACKEND}${p}`, { headers: { authorization: `Bearer ${token}` } });
  assert.equal(res.status, 200, p);
  return (await res.json()).data;
}

/** The backend, the host signed in as Иван and the media items' script in its window; made once for both tests. */
let world;
async function theWorld() {
  if (world) return world;
  const script = await buildItemsScript();
  await screen.startBackend();
  const res = await fetch(`${BACKEND}/test/login`, { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify({ user: 'ivan_petrov' }) });
  const tokens = await res.json();
  const [chat] = (await api(tokens.access_token, `/api/v2/search/chats/${encodeURIComponent('Музыка и видео')}`)).filter((c) => c.name === 'Музыка и видео');
  const files = async (kind) => (await api(tokens.access_token, `/api/v2/chats/${chat.id}/files/${kind}`)).reverse();
  const home = mkdtempSync(path.join(tmpdir(), 'tolvek-home-'));
  const host = await screen.startHost({ home });
  await openSignedIn(host, '/profile', { access_token: tokens.access_token, refresh_token: tokens.refresh_token });
  const page = await connectPage(host, (t) => t.url.startsWith('tolvek://localhost'));
  await waitFor('the client loaded', () => page.evaluate(`document.readyState === 'complete' && !!document.querySelector('#root > *')`));
  await page.evaluate(`(() => { const s = document.createElement('style'); s.textContent = ${JSON.stringify(script.css)}; document.head.append(s); })()`);
  // moment's locale module looks for a CommonJS require before it takes the bundled moment
  await page.evaluate(`(function (require) {\n${script.js}\n})(function () { throw new Error('no modules here'); });`);
  const centre = async (selector, index = 0) =>
    page.evaluate(`(() => { const r = document.querySelectorAll(${JSON.stringify(selector)})[${index}].getBoundingClientRect(); return { x: r.x + r.width / 2, y: r.y + r.height / 2 }; })()`);
  const mouse = async ({ x, y }, button = 'left') => {
    for (const type of ['mouseMoved', 'mousePressed', 'mouseReleased']) {
      await page.send('Input.dispatchMouseEvent', { type, x, y, button: type === 'mouseMoved' ? 'none' : button, clickCount: type === 'mouseMoved' ? 0 : 1 });
    }
  };
  world = { host, tokens, files, home, page, centre, mouse };
  return world;
}

after(() => world?.page.close());

test('saving documents lands them in Downloads, with the toast after the write and a free name for another file of that name', async () => {
  const { tokens, files, home, page, centre, mouse } = await theWorld();
  const docs = await files('documents');
  assert.deepEqual(docs.map((d) => d.name), ['Заметки.txt', 'Заметки.txt']);
  const bytes = await Promise.all(
    docs.map(async (d) => Buffer.from(await (await fetch(`${BACKEND}${d.url}`, { headers: { authorization: `Bearer ${tokens.access_token}` } })).arrayBuffer())),
  );
  assert.notDeepEqual(bytes[0], bytes[1]);
  const folder = path.join(home, 'Downloads', 'Tolvek');
  await page.evaluate(`window.__mountDocuments(${JSON.stringify(docs.map((d) => ({ id: d.id, url: d.url, name: d.name, size: d.size, extension: d.extension, date: d.created_at })))})`);
  await waitFor('the documents shown', () => page.evaluate(`document.querySelectorAll('#media-test [data-testid="document-item"]').length === 2`));

  const toastShown = () => page.evaluate(`[...document.querySelectorAll('[role="status"]')].some((t) => t.textContent.includes('Файл сохранен'))`);
  const closeToasts = async () => {
    await page.evaluate(`document.querySelectorAll('[role="status"] button[aria-label="Закрыть"]').forEach((b) => b.click())`);
    await waitFor('the toast gone', async () => !(await toastShown()));
  };
  /** Saves the index-th document through its own menu; gives what is on disk the moment the toast shows. */
  const save = async (index) => {
    await mouse(await centre('#media-test [data-testid="document-item"]', index), 'right');
    await waitFor('the menu', () => page.evaluate(`[...document.querySelectorAll('[role="menuitem"]')].some((m) => m.textContent === 'Скачать файл')`));
    const row = await page.evaluate(`(() => { const m = [...document.querySelectorAll('[role="menuitem"]')].find((m) => m.textContent === 'Скачать файл'); const r = m.getBoundingClientRect(); return { x: r.x + r.width / 2, y: r.y + r.height / 2 }; })()`);
    await mouse(row);
    await waitFor('the save toast', toastShown, 60000, 20);
    return Object.fromEntries(readdirSync(folder).map((f) => [f, readFileSync(path.join(folder, f))]));
  };

  const first = await save(0);
  assert.deepEqual(Object.keys(first), ['Заметки.txt']);
  assert.deepEqual(first['Заметки.txt'], bytes[0], 'the whole file is there when the toast shows');
  await closeToasts();

  const second = await save(1);
  assert.deepEqual(Object.keys(second).sort(), ['Заметки (1).txt', 'Заметки.txt']);
  assert.deepEqual(second['Заметки (1).txt'], bytes[1]);
  assert.deepEqual(second['Заметки.txt'], bytes[0], 'the first file is left as it was');
  await closeToasts();

  // the same file again: the toast at once, and no third copy
  const again = await save(0);
  assert.deepEqual(Object.keys(again).sort(), ['Заметки (1).txt', 'Заметки.txt']);
  assert.ok(existsSync(path.join(folder, 'Заметки.txt')));
  await closeToasts();
});

test('a voice and a video seen once play again from the disk cache', async () => {
  const { files, home, page, centre, mouse } = await theWorld();
  const [voice] = await files('voices');
  const [video] = await files('videos');
  const cache = path.join(home, 'Documents', 'Tolvek', 'cache');
  const cached = (kind, f) => path.join(cache, kind, (f.url + f.name).replace(/[/\\:]/g, ''));
  await page.evaluate(`window.__mountPlayers(${JSON.stringify({ voice: { url: voice.url, name: voice.name }, video: { url: video.url, name: video.name } })})`);
  // the first view shows the fetched bytes and keeps a copy on disk
  // (a copy is complete once the cache index lists it)
  await waitFor('both copies on disk', () => {
    const index = path.join(cache, 'indexing');
    if (!existsSync(index)) return false;
    const listed = JSON.parse(readFileSync(index, 'utf8')).map((e) => e.fullPath);
    return listed.includes(cached('audio', voice)) && listed.includes(cached('video', video));
  });
  assert.equal(readFileSync(cached('video', video)).length, video.size);

  const asked = () => [screen.backend.served(voice.url), screen.backend.served(video.url)];
  const before = asked();
  await page.evaluate('window.__showMediaAgain()');
  const videoState = () => page.evaluate(`(() => { const v = document.querySelector('#media-test [data-testid="video-item"] video'); return v && { src: v.src, time: v.currentTime }; })()`);
  await waitFor('the video playing from disk', async () => {
    const v = await videoState();
    return v?.src.startsWith('tolvek-file://localhost/') && v.time > 0.3;
  });
  const voiceTime = () => page.evaluate(`document.querySelector('#media-test [data-testid="voice-time"]')?.textContent ?? ''`);
  await waitFor('the waveform read from disk', async () => /^00:0\d$/.test(await voiceTime()));
  await mouse(await centre('#media-test [data-testid="voice-item"] button'));
  await waitFor('the voice playing', () => page.evaluate(`document.querySelector('#media-test [data-testid="voice-item"]').dataset.state === 'playing'`));
  await waitFor('its time running', async () => /^00:0[1-9] \/ 00:0\d$/.test(await voiceTime()));
  assert.deepEqual(asked(), before, 'the second view asks the backend for nothing');
});

test('closing the window while a track plays ends the track, and the window hides as ever', async () => {
  const { host, page, centre, mouse } = await theWorld();
  const voiceState = () => page.evaluate(`document.querySelector('#media-test [data-testid="voice-item"]')?.dataset.state`);
  const barShown = () => page.evaluate(`!!document.querySelector('#media-test [data-testid="player-bar"]')`);
  if ((await voiceState()) !== 'playing') await mouse(await centre('#media-test [data-testid="voice-item"] button'));
  await waitFor('the voice playing', async () => (await voiceState()) === 'playing');
  assert.ok(await barShown());

  const main = await waitFor('the main window', () => mainWindow(screen.display));
  await closeWindow(screen.display, main.id);
  await waitFor('main hidden', async () => (await hostWindows(screen.display)).length === 0);
  assert.equal(host.child.exitCode, null, 'the program keeps running');
  // a hidden window draws no frames, so the bar's exit is not awaited: the voice is no longer the current track
  const voiceTime = () => page.evaluate(`document.querySelector('#media-test [data-testid="voice-time"]')?.textContent ?? ''`);
  await waitFor('the track ended', async () => (await voiceState()) === 'idle' && !(await voiceTime()).includes('/'));
});
