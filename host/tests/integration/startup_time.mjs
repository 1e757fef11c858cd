// Warm start, side by side: the program with a signed-in user's saved cache against a bare Qt
// WebEngine window (../shared/tools/baseline, built into build/baseline/qhost) showing a static
// snapshot of the same screen. Both are timed from the spawn to 10 painted chat cards (the engine's
// element timing of the cards' text), and from the document's start to them; runs alternate, first
// with the development backend up, then with it stopped. Figures, never a test.
//   taskset -c 2,3 node startup_time.mjs [runs per kind, default 7]
// Needs a build (build/host/tolvek) and the bare window:
//   cmake -S ../shared/tools/baseline -B build/baseline -G Ninja && cmake --build build/baseline
import { existsSync, mkdirSync, mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { connectPage, openSignedIn, sleep, startDevBackend, startDisplay, startHost, waitFor } from './lib.mjs';

const runs = Number(process.argv[2] ?? 7);
const root = path.resolve(import.meta.dirname, '../../..');
const QHOST = process.env.QHOST ?? path.join(root, 'build/baseline/qhost');
// 10 cards, or as many as the window shows (the engine paints only the cards in view)
let CARDS = 10;

/** Epoch milliseconds at which the page had painted its CARDS-th chat card, and its document start. */
const PAINTED = () => `new Promise((resolve) => {
  const seen = [];
  const observer = new PerformanceObserver((list) => {
    for (const e of list.getEntries()) if (e.identifier === 'chat-card') seen.push(e.renderTime || e.loadTime);
    if (seen.length < ${CARDS}) return;
    observer.disconnect();
    const t = [...seen].sort((a, b) => a - b)[${CARDS - 1}];
    resolve(JSON.stringify({ painted: performance.timeOrigin + t, docStart: performance.timeOrigin }));
  });
  observer.observe({ type: 'element', buffered: true });
})`;

/** The chat list as shown, as one static page: styles inlined, no script, no pictures to fetch. */
const SNAPSHOT = `(() => {
  const css = [...document.styleSheets].map((s) => { try { return [...s.cssRules].map((r) => r.cssText).join('\\n'); } catch { return ''; } }).join('\\n');
  const doc = document.documentElement.cloneNode(true);
  doc.querySelectorAll('script, link[rel="stylesheet"], link[rel="modulepreload"], style').forEach((n) => n.remove());
  doc.querySelectorAll('img').forEach((n) => n.removeAttribute('src'));
  const style = document.createElement('style');
  style.textContent = css;
  doc.querySelector('head').appendChild(style);
  return '<!doctype html>' + doc.outerHTML;
})()`;

async function timed(start, match) {
  const spawnedAt = Date.now();
  const proc = await start();
  try {
    const page = await connectPage(proc, match, 120000);
    await waitFor('the document', () => page.evaluate(`location.origin === 'tolvek://localhost'`), 120000, 5);
    const r = JSON.parse(await page.evaluate(PAINTED()));
    page.close();
    return { spawn: r.painted - spawnedAt, page: r.painted - r.docStart };
  } finally {
    await proc.stop();
  }
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const spread = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return `${s[0].toFixed(0)}-${s[s.length - 1].toFixed(0)}`;
};

if (!existsSync(QHOST)) throw new Error(`no bare window at ${QHOST}: build ../shared/tools/baseline first`);
const display = await startDisplay();
let backend = await startDevBackend();
const home = mkdtempSync(path.join(tmpdir(), 'tolvek-startup-'));
const snapshotDir = mkdtempSync(path.join(tmpdir(), 'tolvek-snapshot-'));
try {
  // a signed-in user whose list is in the saved cache, and the same screen as a static page
  const tokens = await fetch('http://localhost:8765/test/login', {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ user: 'anna_smirnova' }),
  }).then((r) => r.json());
  const first = await startHost({ display: display.display, home });
  await openSignedIn(first, '/chats/all', tokens);
  const page = await connectPage(first, (t) => t.url.startsWith('tolvek://localhost/chats'));
  await waitFor('the chat list', () => page.evaluate(`document.querySelectorAll('[data-testid="chat-card"]').length >= ${CARDS + 2}`), 60000);
  await sleep(3000); // pictures, the saved cache and local storage reach the disk
  const inView = await page.evaluate(`[...document.querySelectorAll('[data-testid="chat-card"]')].filter((c) => c.getBoundingClientRect().bottom <= innerHeight).length`);
  CARDS = Math.min(CARDS, inView);
  console.log(`timed to ${CARDS} painted chat cards (the ${inView} in view of the window)`);
  mkdirSync(snapshotDir, { recursive: true });
  writeFileSync(path.join(snapshotDir, 'index.html'), await page.evaluate(SNAPSHOT));
  page.close();
  await sleep(3000);
  await first.stop();

  const app = () => startHost({ display: display.display, home });
  const bare = () =>
    startHost({ display: display.display, exe: QHOST, args: ['--root', snapshotDir, '--path', '/'], home: mkdtempSync(path.join(tmpdir(), 'qhost-')) });
  const isApp = (t) => t.url.startsWith('tolvek://localhost/');
  for (const backendState of ['up', 'stopped']) {
    if (backendState === 'stopped') {
      await backend.stop();
      backend = null;
    }
    const host = [];
    const base = [];
    for (let i = 0; i < runs; i++) {
      // alternating, so that a colleague's load falls on both alike
      host.push(await timed(app, isApp));
      base.push(await timed(bare, isApp));
      console.log(`  backend ${backendState}, run ${i + 1}: host ${host.at(-1).spawn.toFixed(0)} ms (page ${host.at(-1).page.toFixed(0)}), bare window ${base.at(-1).spawn.toFixed(0)} ms (page ${base.at(-1).page.toFixed(0)})`);
    }
    const h = median(host.map((r) => r.spawn));
    const b = median(base.map((r) => r.spawn));
    const hp = median(host.map((r) => r.page));
    const bp = median(base.map((r) => r.page));
    console.log(
      `warm start, backend ${backendState} (medians of ${runs}): spawn to ${CARDS} painted cards ${h.toFixed(0)} ms [${spread(host.map((r) => r.spawn))}] ` +
        `vs bare window ${b.toFixed(0)} ms [${spread(base.map((r) => r.spawn))}] = ${(h / b).toFixed(2)}x; ` +
        `document start to painted ${hp.toFixed(0)} ms vs ${bp.toFixed(0)} ms = ${(hp / bp).toFixed(2)}x`,
    );
  }
} finally {
  await backend?.stop();
  await display.stop();
}
