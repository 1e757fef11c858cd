// Switching chats in the real host window, whose engine is older and slower than the browser the web
// benchmarks use: 20 presses with the pointer, alternating between the user's biggest chat (under 1,000
// messages) and the one nearest 42 messages, each given 600 ms to settle. Prints the engine's long tasks
// (over 50 ms), the longest tasks of the page's main thread from the engine's trace (which sees those under
// 50 ms too) and, per switch, the time from the press to the other chat's rows painted. Figures, never a test.
//   taskset -c 2,3 node chat_switch_bench.mjs [rounds, default 1]
// CHAT_SWITCH_TRACE=file.json records the whole trace of the switches instead (the last round's: scripts with
// their samples, style and layout), to be opened in a browser's performance panel; its figures run higher.
// Needs a build (build/host/tolvek, or TOLVEK_EXE for another one, e.g. an older build for a before/after);
// runs the development backend on its fixed port (inside `private_net` of scripts/lib.sh beside other runs).
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { BACKEND_PORT, connectPage, openSignedIn, reachInPage, sleep, startDevBackend, startDisplay, startHost, waitFor, windowGeometry, xdo } from './lib.mjs';

const rounds = Number(process.argv[2] ?? 1);
const USER = 'anna_smirnova';
const BACKEND = `http://localhost:${BACKEND_PORT}`;
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

/** Starts the engine's tracing (its tasks alone, or everything); the function it returns ends it and gives the events. */
async function startTrace(page, full) {
  const events = [];
  let complete;
  const done = new Promise((resolve) => (complete = resolve));
  page.onEvent = (msg) => {
    if (msg.method === 'Tracing.dataCollected') events.push(...msg.params.value);
    else if (msg.method === 'Tracing.tracingComplete') complete();
  };
  const categories = !full ? ['toplevel'] : ['devtools.timeline', 'disabled-by-default-devtools.timeline', 'disabled-by-default-devtools.timeline.frame', 'toplevel', 'v8.execute', 'blink.user_timing', 'disabled-by-default-v8.cpu_profiler'];
  await page.send('Tracing.start', { transferMode: 'ReportEvents', traceConfig: { includedCategories: categories } });
  return async () => {
    await page.send('Tracing.end');
    await done;
    return events;
  };
}

/** The lengths (ms) of the tasks of the renderer's main thread that ran most of them: the page's. */
function mainThreadTasks(events) {
  const main = new Set(events.filter((e) => e.ph === 'M' && e.name === 'thread_name' && e.args.name === 'CrRendererMain').map((e) => `${e.pid}:${e.tid}`));
  const byThread = new Map();
  for (const e of events) {
    const at = `${e.pid}:${e.tid}`;
    if (e.ph !== 'X' || e.name !== 'ThreadControllerImpl::RunTask' || !main.has(at)) continue;
    byThread.set(at, [...(byThread.get(at) ?? []), e.dur / 1000]);
  }
  return [...byThread.values()].sort((a, b) => b.length - a.length)[0] ?? [];
}

const display = await startDisplay();
const backend = await startDevBackend();
try {
  const tokens = await (await fetch(`${BACKEND}/test/login`, { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify({ user: USER }) })).json();
  const { chats } = await (await fetch(`${BACKEND}/test/chats?user=${USER}`)).json();
  const big = chats.filter((c) => c.messages_count < 1000).sort((a, b) => b.messages_count - a.messages_count)[0];
  const small = chats.filter((c) => c !== big).sort((a, b) => Math.abs(a.messages_count - 42) - Math.abs(b.messages_count - 42))[0];
  for (let round = 0; round < rounds; round++) {
    const host = await startHost({ display: display.display, home: mkdtempSync(path.join(tmpdir(), 'tolvek-home-')) });
    try {
      await openSignedIn(host, `/chats/all/chat/${small.id}`, tokens);
      // wide enough for the chat list beside the chat, as tall as the screen allows
      const { id } = await waitFor('window Tolvek', () => windowGeometry(display.display, 'Tolvek'));
      await xdo(display.display, ['windowsize', id, '1024', '960']);
      const page = await connectPage(host, (t) => t.url.startsWith('tolvek://localhost'));
      await waitFor('the small chat', () => page.evaluate(`!!document.querySelector('[data-message-id]')`));
      await waitFor('the window resized', () => page.evaluate(`innerWidth >= 1000 && !!document.querySelector('[data-testid="chat-card"]')`));
      await sleep(2000);
      await page.evaluate(`(() => {
        window.__tasks = [];
        new PerformanceObserver((l) => window.__tasks.push(...l.getEntries().map((e) => e.duration))).observe({ type: 'longtask' });
      })()`);
      const traceFile = process.env.CHAT_SWITCH_TRACE;
      const trace = await startTrace(page, !!traceFile);
      const switches = [];
      for (let i = 0; i < 20; i++) {
        const target = i % 2 === 0 ? big : small;
        const card = `[data-testid="chat-card"][data-chat-id="${target.id}"]`;
        const list = await reachInPage(page, '[data-testid="chats-list"]');
        // the card may lie below the list's edge: the wheel over the list turns it there, as a person would
        let spot = null;
        for (let step = 0; !spot && step < 40; step++) {
          spot = await reachInPage(page, card, 300).catch(() => null);
          if (!spot) {
            await page.send('Input.dispatchMouseEvent', { type: 'mouseWheel', x: list.x, y: list.y, deltaX: 0, deltaY: step < 20 ? 300 : -300 });
            await sleep(150);
          }
        }
        if (!spot) throw new Error(`the card of «${target.name}» never came into view`);
        await page.evaluate(`(() => {
          const w = window;
          w.__switched = undefined;
          addEventListener('pointerdown', () => (w.__pressed = performance.now()), { once: true, capture: true });
          const look = () => {
            if (location.pathname.endsWith('/chat/${target.id}') && document.querySelector('[data-testid="messages-list"] [data-message-id]'))
              requestAnimationFrame(() => (w.__switched = performance.now() - w.__pressed));
            else requestAnimationFrame(look);
          };
          requestAnimationFrame(look);
        })()`);
        await page.send('Input.dispatchMouseEvent', { type: 'mouseMoved', x: spot.x, y: spot.y });
        await page.send('Input.dispatchMouseEvent', { type: 'mousePressed', x: spot.x, y: spot.y, button: 'left', clickCount: 1 });
        await page.send('Input.dispatchMouseEvent', { type: 'mouseReleased', x: spot.x, y: spot.y, button: 'left', clickCount: 1 });
        await waitFor('the other chat painted', () => page.evaluate(`typeof window.__switched === 'number'`), 30000, 20);
        switches.push(await page.evaluate('window.__switched'));
        await sleep(600);
      }
      const tasks = await page.evaluate('window.__tasks');
      const events = await trace();
      if (traceFile) writeFileSync(traceFile, JSON.stringify({ traceEvents: events }));
      const traced = mainThreadTasks(events).sort((a, b) => b - a);
      page.close();
      const longest = Math.max(0, ...tasks);
      console.log(
        `host, 20 switches between «${big.name}» (${big.messages_count} messages) and «${small.name}» (${small.messages_count}): ` +
          `longest task ${longest.toFixed(0)} ms = ${(longest / 50).toFixed(2)}x the 50 ms it may take; ${tasks.length} tasks over 50 ms ` +
          `[${tasks.map((t) => t.toFixed(0)).join(' ')}]; traced: longest ${(traced[0] ?? 0).toFixed(0)} ms, ` +
          `${traced.filter((t) => t > 50).length} over 50 ms, the ten longest [${traced.slice(0, 10).map((t) => t.toFixed(0)).join(' ')}]; press to painted: median ${median(switches).toFixed(0)} ms, ` +
          `${Math.min(...switches).toFixed(0)}-${Math.max(...switches).toFixed(0)}`,
      );
    } finally {
      await host.stop();
    }
  }
} finally {
  await backend.stop();
  await display.stop();
}
