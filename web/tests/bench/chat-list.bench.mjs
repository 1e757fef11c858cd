// Long chat list: frame times while scrolling a list of several hundred chats, and how long typing in
// the search box holds the page. Run by hand after a build of the web client:
//   cd web && node tests/bench/chat-list.bench.mjs
// It prints figures and never fails on a slow machine. PROFILE=1 also prints where the time of the
// scroll that pages in and of the typing goes; BENCH_WEB_ROOT serves another build.
import { spawn } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { startProfile, startTaskTimes, taskStats } from './profile.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const backendDir = path.resolve(here, '../../../dev-backend');

function startBackend() {
  const child = spawn(process.execPath, ['--import', 'tsx', 'src/main.ts'], {
    cwd: backendDir,
    env: { ...process.env, PORT: '0', TEST_CONTROL: '1', DATA_SET: 'many-chats', WEB_ROOT: process.env.BENCH_WEB_ROOT ?? path.resolve(here, '../../dist') },
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  return new Promise((resolve, reject) => {
    let log = '';
    child.stdout.on('data', (c) => {
      log += c;
      const m = /on (http:\/\/localhost:\d+)/.exec(log);
      if (m) resolve({ url: m[1], stop: () => child.kill('SIGTERM') });
    });
    child.on('exit', (code) => reject(new Error(`backend exited with ${code}`)));
  });
}

const stats = (frames) => {
  const sorted = [...frames].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))] ?? 0;
  return {
    frames: frames.length,
    p50: at(0.5).toFixed(1),
    p95: at(0.95).toFixed(1),
    p99: at(0.99).toFixed(1),
    max: (sorted[sorted.length - 1] ?? 0).toFixed(1),
    // a frame that took longer than one display refresh (16.7 ms, with timer jitter allowed for)
    longerThanOneFrame: frames.filter((f) => f > 20).length,
  };
};

const backend = await startBackend();
const browser = await chromium.launch({ executablePath: process.env.CHROMIUM_PATH ?? '/usr/bin/chromium', args: ['--no-sandbox'] });
try {
  const tokens = await (
    await fetch(`${backend.url}/test/login`, { method: 'POST', headers: { 'content-type': 'application/json' }, body: '{"user":"many_chats"}' })
  ).json();
  const page = await (await browser.newContext({ viewport: { width: 1280, height: 800 }, locale: 'ru-RU' })).newPage();
  await page.goto(`${backend.url}/health`);
  await page.evaluate((t) => localStorage.setItem('viewer_storage', JSON.stringify({ tokens: t })), {
    access_token: tokens.access_token,
    refresh_token: tokens.refresh_token,
  });
  const t0 = Date.now();
  await page.goto(`${backend.url}/chats/all`);
  await page.getByTestId('chat-card').first().waitFor();
  const firstList = Date.now() - t0;

  // one user-like wheel step a frame; the list pages in as its end comes into view
  const scroll = (direction) =>
    page.evaluate(
      (dir) =>
        new Promise((resolve) => {
          const list = document.querySelector('[data-testid="chats-list"]');
          const frames = [];
          let last = performance.now();
          let still = 0;
          const step = (now) => {
            frames.push(now - last);
            last = now;
            const before = list.scrollTop;
            list.scrollTop += dir * 80;
            const atEnd = list.scrollTop === before;
            still = atEnd && list.getAttribute('aria-busy') === 'false' ? still + 1 : 0;
            // at the end for half a second with nothing loading: done
            if (still > 30 || frames.length > 20000) resolve({ frames: frames.slice(1), cards: list.querySelectorAll('[data-testid="chat-card"]').length });
            else requestAnimationFrame(step);
          };
          requestAnimationFrame(step);
        }),
      direction,
    );

  const cdp = await page.context().newCDPSession(page);
  const profiling = !!process.env.PROFILE;
  let stopProfile = profiling ? await startProfile(cdp, 'scrolling down, paging in') : null;
  let stopTasks = profiling ? null : await startTaskTimes(cdp);
  const down = await scroll(1);
  await stopProfile?.();
  const downTasks = (await stopTasks?.()) ?? [];
  stopTasks = profiling ? null : await startTaskTimes(cdp);
  const up = await scroll(-1);
  const upTasks = (await stopTasks?.()) ?? [];

  // typing in the search box: the browser's own event timing, from the key to the next paint
  await page.evaluate(() => {
    window.__keys = [];
    window.__downs = [];
    addEventListener('keydown', (e) => window.__downs.push(e.timeStamp), true);
    new PerformanceObserver((list) => {
      for (const e of list.getEntries())
        if (e.name === 'keydown' || e.name === 'keypress' || e.name === 'input') window.__keys.push({ name: e.name, at: e.startTime, duration: e.duration });
    }).observe({ type: 'event', durationThreshold: 16, buffered: true });
  });
  /** The key events of `keys` (only those of 16 ms and more are reported), and the main thread's tasks meanwhile. */
  const measureKeys = async (label, keys) => {
    await page.evaluate(() => ((window.__keys = []), (window.__downs = [])));
    const stop = profiling ? await startProfile(cdp, label) : null;
    const stopTimes = profiling ? null : await startTaskTimes(cdp);
    await keys();
    await page.waitForTimeout(500);
    await stop?.();
    const tasks = (await stopTimes?.()) ?? [];
    const { keys: events, downs } = await page.evaluate(() => ({ keys: window.__keys.sort((a, b) => a.at - b.at), downs: window.__downs }));
    // one key: its keydown and the keypress and input that follow it share the paint
    const perKey = new Map();
    for (const e of events) {
      // keys are 50 ms apart; the entry's start and the event's time stamp may differ by a little
      const key = Math.max(1, downs.filter((t) => t <= e.at + 8).length);
      perKey.set(key, Math.max(perKey.get(key) ?? 0, e.duration));
    }
    return { delays: events.map((e) => e.duration), perKey, tasks };
  };
  await page.getByLabel('Поиск чатов').click();
  const typing = await measureKeys('search typing', () => page.keyboard.type('Группа 1', { delay: 50 }));
  // emptying the field brings the tab's whole list back
  await page.keyboard.press('ControlOrMeta+A');
  const clearing = await measureKeys('clearing the search', () => page.keyboard.press('Backspace'));

  console.log(`time to the first chat list: ${firstList} ms`);
  console.log(`scrolling down, paging in (${down.cards} cards at the end):`, stats(down.frames));
  console.log('  main-thread tasks meanwhile, by their own thread time (ms):', taskStats(downTasks));
  console.log(`scrolling up through ${up.cards} cards:`, stats(up.frames));
  console.log('  main-thread tasks meanwhile, by their own thread time (ms):', taskStats(upTasks));
  const keyLine = (label, { delays, perKey, tasks }) => {
    console.log(
      `${label}: ${delays.filter((d) => d > 20).length} key events took more than one frame to the next paint`,
      delays.length ? `(longest ${Math.max(...delays).toFixed(0)} ms; by key, of those over 16 ms: ${[...perKey].map(([k, d]) => `#${k} ${d}`).join(', ')})` : '',
    );
    console.log('  main-thread tasks meanwhile, by their own thread time (ms):', taskStats(tasks));
  };
  keyLine('search typing, 8 keys', typing);
  keyLine(`clearing the search (${up.cards} cards come back)`, clearing);
} finally {
  await browser.close();
  backend.stop();
}
