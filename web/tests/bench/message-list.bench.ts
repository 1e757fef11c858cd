// Benchmark of the message list in the built client against the development backend: loads the
// 3,000 messages of the demo chat «Архив проекта «Маяк»» page by page, printing the main-thread work
// of each appended page of 30 older messages (from the older sentinel brought into view until the
// rows are drawn), then scrolls through all of them with the wheel and prints the frame times.
// It prints figures and never fails on a slow machine.
//
//   scripts/build, then: cd dev-backend && node --import tsx ../web/tests/bench/message-list.bench.ts
// PROFILE=1 also prints where the appends' and the scrolling's main-thread time goes (the figures
// then include the recording's own cost), PROFILE=alloc where they allocate; BENCH_WEB_ROOT serves
// another build, e.g. one made with `--minify false`; BENCH_ARGS adds browser arguments
// (e.g. `--js-flags=--trace-gc`, whose lines DEBUG=pw:browser shows).
import type { CDPSession, Page } from 'playwright-core';
import { startBackend } from '../e2e/backend';
import { launch } from '../e2e/browser';
import { chatIdByName, openChat } from '../e2e/chat';
import { control } from '../e2e/control';
// @ts-expect-error a plain script shared with the chat-list bench
import { printMarkedFrames, startProfile, startTaskTimes } from './profile.mjs';

const IVAN = 2;
const MARIA = 3;
const PAGES = Number(process.env.BENCH_PAGES ?? 100);
// Between pages the bench waits BENCH_PAUSE ms (300 by default, quicker than any reader scrolls a page of 30
// with the wheel), so that the engine's idle-time work (collections among it) falls between the appends as it
// does for a user; BENCH_PAUSE=0 appends back to back, a harsher case that puts collections inside them.
const PAUSE = Number(process.env.BENCH_PAUSE ?? 300);
// what opening the chat leaves running (pictures, observers, the cache write) is not the first append's work
const SETTLE = 1500;

type Metrics = Record<string, number>;
async function metrics(cdp: CDPSession): Promise<Metrics> {
  const { metrics: list } = (await cdp.send('Performance.getMetrics')) as { metrics: { name: string; value: number }[] };
  return Object.fromEntries(list.map((m) => [m.name, m.value]));
}

// the messages the list holds: it says so itself, as far rows are not in the page (a build that does not
// say has every loaded row in the page)
const LOADED = `(() => {
  const list = document.querySelector('[data-testid="messages-list"]');
  const said = list?.getAttribute('data-loaded');
  return said == null ? document.querySelectorAll('[data-testid="messages-list"] [data-message-id]').length : Number(said);
})()`;
const rows = (page: Page) => page.evaluate(LOADED) as Promise<number>;
// waits with functions: the page's script policy lets no string be evaluated as script in it
const loadedAtLeast = (page: Page, least: number) =>
  page.waitForFunction((n) => {
    const said = document.querySelector('[data-testid="messages-list"]')?.getAttribute('data-loaded');
    return (said == null ? document.querySelectorAll('[data-testid="messages-list"] [data-message-id]').length : Number(said)) >= n;
  }, least);
const settled = (page: Page) =>
  page.waitForFunction(() => !document.querySelector('[data-testid="messages-list"]')?.hasAttribute('data-fetching'), undefined, { timeout: 30000, polling: 100 });
const nextFrame = (page: Page) => page.evaluate('new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))');

function summary(values: number[]) {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (q: number) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  const mean = values.reduce((a, b) => a + b, 0) / Math.max(1, values.length);
  return { n: values.length, mean: mean.toFixed(2), p50: at(0.5)?.toFixed(2), p95: at(0.95)?.toFixed(2), max: sorted.at(-1)?.toFixed(2) };
}

async function main() {
  const backend = await startBackend(process.env.BENCH_WEB_ROOT ? { WEB_ROOT: process.env.BENCH_WEB_ROOT } : {});
  const browser = await launch(process.env.BENCH_ARGS ? process.env.BENCH_ARGS.split(' ') : []);
  try {
    const chatId = await chatIdByName(backend.url, IVAN, 'Архив проекта «Маяк»');
    const chat = await openChat(browser, backend.url, IVAN, chatId);
    const { page } = chat;
    await loadedAtLeast(page, 30);
    await settled(page);
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Performance.enable', { timeDomain: 'threadTicks' });
    await page.waitForTimeout(SETTLE);

    // what the same span costs with nothing appended (the bench's own calls into the page, timers): the
    // floor under every append's figure
    const quiet: number[] = [];
    for (let i = 0; i < 10; i++) {
      const q0 = await metrics(cdp);
      await page.evaluate('new Promise((r) => setTimeout(() => requestAnimationFrame(() => requestAnimationFrame(r)), 100))');
      quiet.push(((await metrics(cdp)).TaskDuration - q0.TaskDuration) * 1000);
      await page.waitForTimeout(PAUSE);
    }

    // each older page: bring the top of the loaded range into view and measure until it is drawn
    const appendTask: number[] = [];
    const appendScript: number[] = [];
    const appendLayout: number[] = [];
    const appendStyle: number[] = [];
    const stopProfile = process.env.PROFILE ? await startProfile(cdp, 'appending pages') : null;
    for (let i = 1; i < PAGES; i++) {
      if (PAUSE) await page.waitForTimeout(PAUSE);
      const m0 = await metrics(cdp);
      // in the page, without polling: bring the older sentinel into view, then wait for the new rows to be drawn
      const grew = await page.evaluate(`new Promise((resolve) => {
        const list = document.querySelector('[data-testid="messages-list"]');
        let fetching = false;
        const timer = setTimeout(() => resolve(false), 30000);
        const seen = new MutationObserver(() => {
          const now = list.hasAttribute('data-fetching');
          if (now) fetching = true;
          if (!fetching || now) return;
          seen.disconnect();
          clearTimeout(timer);
          requestAnimationFrame(() => requestAnimationFrame(() => resolve(true)));
        });
        seen.observe(list, { attributes: true, attributeFilter: ['data-fetching'] });
        // profiled, each append leaves a mark in the trace where it starts
        if (${process.env.PROFILE ? 'true' : 'false'}) performance.mark('append ${i + 1}');
        list.querySelector('[data-sentinel="older"]').scrollIntoView({ block: 'center' });
      })`);
      const m1 = await metrics(cdp);
      if (!grew) break;
      appendTask.push((m1.TaskDuration - m0.TaskDuration) * 1000);
      appendScript.push((m1.ScriptDuration - m0.ScriptDuration) * 1000);
      appendLayout.push((m1.LayoutDuration - m0.LayoutDuration) * 1000);
      appendStyle.push((m1.RecalcStyleDuration - m0.RecalcStyleDuration) * 1000);
      if ((await rows(page)) >= 3000) break;
    }
    await stopProfile?.();
    const loaded = await rows(page);
    // what the loaded chat keeps: the script heap after a full collection, and the page's elements
    await cdp.send('HeapProfiler.collectGarbage');
    const kept = await metrics(cdp);

    // scrolling through every loaded message with the wheel, frame by frame
    const box = (await page.getByTestId('messages-list').boundingBox())!;
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    // a string, so that the loader's helpers do not follow the function into the page
    // profiled, a late frame leaves a mark in the trace, so that what ran in it can be told
    await page.evaluate(`(() => {
      window.marks_ = ${process.env.PROFILE ? 'true' : 'false'};
      window.frames_ = [];
      window.long_ = [];
      new PerformanceObserver((list) => list.getEntries().forEach((e) => window.long_.push(e.duration))).observe({ type: 'longtask' });
      window.stop_ = false;
      let last = performance.now();
      const tick = (t) => {
        window.frames_.push(t - last);
        if (window.marks_ && t - last > 17.5 && window.frames_.length > 1) performance.mark('late-frame ' + (t - last).toFixed(1));
        last = t;
        if (!window.stop_) requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);
    })()`);
    const m0 = await metrics(cdp);
    const stopScrollProfile = process.env.PROFILE ? await startProfile(cdp, 'scrolling') : null;
    const started = Date.now();
    const wheels = 600;
    for (let i = 0; i < wheels; i++) await page.mouse.wheel(0, 120);
    await nextFrame(page);
    const m1 = await metrics(cdp);
    const scrollEvents = await stopScrollProfile?.();
    const { frames, long } = (await page.evaluate(`(() => {
      window.stop_ = true;
      return { frames: window.frames_.slice(1), long: window.long_ };
    })()`)) as { frames: number[]; long: number[] };

    console.log(`message list benchmark: ${loaded} messages loaded in ${appendTask.length + 1} pages, ${PAUSE} ms between pages`);
    console.log(`  script heap ${(kept.JSHeapUsedSize / 1e6).toFixed(1)} MB, ${kept.Nodes} DOM nodes`);
    console.log('appending a page of 30 older messages, main-thread ms:');
    console.log('  tasks  ', summary(appendTask));
    console.log('  the same span with nothing appended', summary(quiet));
    console.log('  script ', summary(appendScript));
    console.log('  style  ', summary(appendStyle));
    console.log('  layout ', summary(appendLayout));
    // which appends were slow tells a warming-up start from a page that is costly of itself
    // (with their script, style and layout: a slow one whose excess is none of them is the engine's own work)
    const slowest = appendTask.map((ms, i) => ({ page: i + 2, ms, i })).sort((a, b) => b.ms - a.ms).slice(0, 5);
    console.log(`  over 50 ms: ${appendTask.filter((ms) => ms > 50).length} of ${appendTask.length}`);
    const parts = (i: number) => [appendScript[i], appendStyle[i], appendLayout[i]].map((ms) => ms.toFixed(0)).join('/');
    console.log('  slowest (script/style/layout)', slowest.map(({ page, ms, i }) => `page ${page}: ${ms.toFixed(1)} (${parts(i)})`).join(', '));
    // a cost that grows with the messages already loaded shows as a rising mean from one tenth to the next
    const tenth = Math.max(1, Math.ceil(appendTask.length / 10));
    const byTenth = Array.from({ length: Math.ceil(appendTask.length / tenth) }, (_, k) => appendTask.slice(k * tenth, (k + 1) * tenth));
    console.log('  mean by tenth', byTenth.map((part) => (part.reduce((a, b) => a + b, 0) / part.length).toFixed(1)).join(' '));
    console.log(`scrolling ${wheels} wheel notches (${wheels * 60} px) through ${loaded} messages in ${Date.now() - started} ms:`);
    console.log('  frame intervals ms', summary(frames), `longer than one frame (over 17.5 ms): ${frames.filter((f) => f > 17.5).length}`);
    console.log(`  tasks over 50 ms: ${long.length}`, long.map((d) => d.toFixed(0)).join(' '));
    console.log(`  main-thread tasks ${((m1.TaskDuration - m0.TaskDuration) * 1000).toFixed(1)} ms, per frame ${(((m1.TaskDuration - m0.TaskDuration) * 1000) / Math.max(1, frames.length)).toFixed(2)} ms`);
    // per frame depends on how many frames the wheel events were spread over; per notch does not
    console.log(`  main-thread per wheel notch ${(((m1.TaskDuration - m0.TaskDuration) * 1000) / wheels).toFixed(2)} ms`);
    if (scrollEvents) {
      console.log('  frames over 17.5 ms while profiled, what ran in each (ms; + nested):');
      printMarkedFrames(scrollEvents, 'late-frame');
    }

    // BENCH_LIVE=1: back at the newest end, what a message that another member writes costs with every
    // message loaded, from the socket frame to the drawn row
    if (process.env.BENCH_LIVE === '1') {
      await page.getByTestId('messages-down').click();
      await page.waitForTimeout(1500);
      const live: number[] = [];
      const stopLiveProfile = process.env.PROFILE ? await startProfile(cdp, 'live messages') : null;
      for (let i = 0; i < 10; i++) {
        const m0 = await metrics(cdp);
        const drawn = page.evaluate(`new Promise((resolve) => {
          const list = document.querySelector('[data-testid="messages-list"]');
          const timer = setTimeout(() => resolve(false), 10000);
          // the added nodes alone: counting the rows at each change would cost more than the row
          const isRow = (n) => n.nodeType === 1 && (n.matches('[data-message-id]') || !!n.querySelector('[data-message-id]'));
          const seen = new MutationObserver((changes) => {
            if (!changes.some((c) => [...c.addedNodes].some(isRow))) return;
            seen.disconnect();
            clearTimeout(timer);
            requestAnimationFrame(() => requestAnimationFrame(() => resolve(true)));
          });
          seen.observe(list, { childList: true, subtree: true });
        })`);
        await control(backend.url).as(MARIA, 'send', { chat_id: chatId, text: `Новое сообщение ${i + 1}` });
        if (!(await drawn)) break;
        live.push(((await metrics(cdp)).TaskDuration - m0.TaskDuration) * 1000);
      }
      await stopLiveProfile?.();
      console.log(`a message from another member with ${loaded} loaded, main-thread ms:`, summary(live));
    }

    // BENCH_REDRAW=1: the page redraws itself every 30 s (relative dates); with every message loaded,
    // what a quiet half minute costs (the longest tasks are that redraw and the engine's idle collection)
    if (process.env.BENCH_REDRAW === '1') {
      const stopIdleProfile = process.env.PROFILE ? await startProfile(cdp, 'idle') : null;
      const stopTasks = stopIdleProfile ? null : await startTaskTimes(cdp);
      await page.waitForTimeout(31000);
      await stopIdleProfile?.();
      const times = ((await stopTasks?.()) ?? []) as number[];
      const longest = [...times].sort((a, b) => b - a).slice(0, 3);
      console.log(`idle for 31 s with ${loaded} messages loaded (one redraw of the page): longest tasks ms ${longest.map((t) => t.toFixed(1)).join(' ')}, all tasks ${times.reduce((a, b) => a + b, 0).toFixed(0)} ms`);
    }
    await chat.close();
  } finally {
    await browser.close();
    await backend.stop();
  }
}

main().catch((e) => {
  console.error(e);
  process.exitCode = 1;
});
