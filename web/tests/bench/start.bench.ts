// The browser's side of starting from the cache, each figure as a ratio to its anchor:
//  - warm load: from navigation to the chat cards in view painted, the client with its saved cache
//    against a static snapshot of the same screen (styles inlined, no script), alternating;
//  - tab switch: from the press on a tab to the other tab's list painted, against the 100 ms it may take;
//  - chat switch: the longest main-thread task while switching 20 times between the biggest chat
//    (under 1,000 messages) and the one nearest 42 messages, against 50 ms.
//   scripts/build, then: cd dev-backend && taskset -c 2,3 node --import tsx ../web/tests/bench/start.bench.ts [runs]
// BENCH_WEB_ROOT=<dist> times another build of the client (an older one, for a before/after).
import type { Page } from 'playwright-core';
import { startBackend } from '../e2e/backend';
import { launch, newPage, readQuerySnapshot } from '../e2e/browser';
import { control, tokensScript } from '../e2e/control';
import { wheelTo } from '../e2e/person';

const runs = Number(process.argv[2] ?? 7);
const USER = 'anna_smirnova';

const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const range = (xs: number[]) => `${Math.min(...xs).toFixed(0)}-${Math.max(...xs).toFixed(0)}`;

// In every document: the time at which `window.__cards` chat cards were in the page and two frames
// had been drawn after that (so painted), from the navigation's start.
const PAINT_PROBE = `(() => {
  const want = () => window.__cards ?? 8;
  const check = () => {
    if (window.__painted !== undefined || document.querySelectorAll('[data-testid="chat-card"]').length < want()) return;
    window.__painted = null;
    requestAnimationFrame(() => requestAnimationFrame(() => (window.__painted = performance.now())));
  };
  new MutationObserver(check).observe(document, { childList: true, subtree: true });
  document.addEventListener('DOMContentLoaded', check);
})()`;

const SNAPSHOT = () => {
  const css = [...document.styleSheets]
    .map((s) => {
      try {
        return [...s.cssRules].map((r) => r.cssText).join('\n');
      } catch {
        return '';
      }
    })
    .join('\n');
  const doc = document.documentElement.cloneNode(true) as HTMLElement;
  doc.querySelectorAll('script, link[rel="stylesheet"], link[rel="modulepreload"], style').forEach((n) => n.remove());
  doc.querySelectorAll('img').forEach((n) => n.removeAttribute('src'));
  const style = document.createElement('style');
  style.textContent = css;
  doc.querySelector('head')!.appendChild(style);
  return '<!doctype html>' + doc.outerHTML;
};

async function paintedAfterLoad(page: Page, url: string, cards: number): Promise<number> {
  await page.addInitScript(`window.__cards = ${cards};`);
  await page.goto(url);
  await page.waitForFunction(() => typeof (window as any).__painted === 'number', undefined, { timeout: 60000 });
  return page.evaluate('window.__painted') as Promise<number>;
}

async function main() {
  const backend = await startBackend(process.env.BENCH_WEB_ROOT ? { WEB_ROOT: process.env.BENCH_WEB_ROOT } : {});
  const browser = await launch();
  try {
    const base = backend.url;
    const api = control(base);
    const tokens = await api.login(USER);
    const { context, page } = await newPage(browser, { viewport: { width: 1024, height: 720 } });
    await context.addInitScript(PAINT_PROBE);
    await page.goto(base + '/health');
    await page.evaluate(tokensScript(tokens));
    await page.goto(base + '/chats/all');
    await page.getByTestId('chat-card').nth(8).waitFor();
    for (let i = 0; i < 100 && !(await readQuerySnapshot(page))?.clientState?.queries?.some((q: any) => q.queryHash === '["get-chats","all"]'); i++)
      await page.waitForTimeout(300);
    await page.waitForTimeout(1500);
    const cards = (await page
      .getByTestId('chat-card')
      .evaluateAll((all) => all.filter((c) => c.getBoundingClientRect().bottom <= innerHeight).length)) as number;
    const snapshot = await page.evaluate(SNAPSHOT);
    await context.route(`${base}/bench-snapshot`, (route) => route.fulfill({ contentType: 'text/html', body: snapshot }));

    // warm load, alternating
    const app: number[] = [];
    const bare: number[] = [];
    for (let i = 0; i < runs; i++) {
      for (const [list, url] of [
        [app, base + '/chats/all'],
        [bare, base + '/bench-snapshot'],
      ] as const) {
        const p = await context.newPage();
        list.push(await paintedAfterLoad(p, url, cards));
        await p.close();
      }
    }
    console.log(
      `warm load to ${cards} painted cards (medians of ${runs}): client ${median(app).toFixed(0)} ms [${range(app)}] vs static snapshot ` +
        `${median(bare).toFixed(0)} ms [${range(bare)}] = ${(median(app) / median(bare)).toFixed(2)}x`,
    );

    // tab switch: "Личные" and back to "Все", each from the press to the new list painted
    const tabs = await context.newPage();
    await tabs.goto(base + '/chats/all');
    await tabs.getByTestId('chat-card').nth(4).waitFor();
    await tabs.waitForTimeout(1500);
    const switches: number[] = [];
    for (let i = 0; i < runs * 2; i++) {
      const title = i % 2 === 0 ? 'Личные' : 'Все';
      const tab = tabs.getByText(title, { exact: true }).first();
      const box = (await tab.boundingBox())!;
      // a string: the bench's own transpiler would name the functions with a helper the page lacks
      await tabs.evaluate(`(() => {
        const w = window;
        w.__old = document.querySelector('[data-testid="chats-list"]');
        w.__switched = undefined;
        addEventListener('pointerdown', () => (w.__pressed = performance.now()), { once: true, capture: true });
        const look = () => {
          const list = document.querySelector('[data-testid="chats-list"]');
          if (list && list !== w.__old && list.querySelector('[data-testid="chat-card"]'))
            requestAnimationFrame(() => (w.__switched = performance.now() - w.__pressed));
          else requestAnimationFrame(look);
        };
        requestAnimationFrame(look);
      })()`);
      await tabs.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
      await tabs.waitForFunction(() => typeof (window as any).__switched === 'number', undefined, { timeout: 30000 });
      switches.push((await tabs.evaluate('window.__switched')) as number);
      await tabs.waitForTimeout(400);
    }
    console.log(
      `tab switch, press to the other list painted (median of ${switches.length}): ${median(switches).toFixed(0)} ms [${range(switches)}] = ` +
        `${(median(switches) / 100).toFixed(2)}x the 100 ms it may take`,
    );
    await tabs.close();

    // chat switch: 20 presses, alternating between a big and a small chat
    const { chats } = (await fetch(`${base}/test/chats?user=${USER}`).then((r) => r.json())) as {
      chats: { id: number; name: string; messages_count: number }[];
    };
    const big = chats.filter((c) => c.messages_count < 1000).sort((a, b) => b.messages_count - a.messages_count)[0];
    const small = chats.filter((c) => c !== big).sort((a, b) => Math.abs(a.messages_count - 42) - Math.abs(b.messages_count - 42))[0];
    const chat = await context.newPage();
    // tall, so that both cards are usually in view at once; else the list is turned to them
    await chat.setViewportSize({ width: 1024, height: 1400 });
    await chat.goto(`${base}/chats/all/chat/${small.id}`);
    await chat.getByTestId('messages-list').waitFor();
    await chat.evaluate(`(() => {
      window.__tasks = [];
      new PerformanceObserver((l) => window.__tasks.push(...l.getEntries().map((e) => e.duration))).observe({ type: 'longtask' });
    })()`);
    for (let i = 0; i < 20; i++) {
      const target = i % 2 === 0 ? big : small;
      const card = chat.locator(`[data-testid="chat-card"][data-chat-id="${target.id}"]`);
      const list = chat.getByTestId('chats-list');
      const spot = await wheelTo(list, card, 300, 30).catch(() => wheelTo(list, card, -300, 60));
      await chat.mouse.click(spot.x, spot.y);
      await chat.waitForURL(`**/chat/${target.id}`, { waitUntil: 'commit' });
      await chat.locator('[data-message-id]').first().waitFor();
      await chat.waitForTimeout(600);
    }
    const tasks = (await chat.evaluate('window.__tasks')) as number[];
    const longest = Math.max(0, ...tasks);
    console.log(
      `chat switch, 20 times between «${big.name}» (${big.messages_count} messages) and «${small.name}» (${small.messages_count}): ` +
        `longest task ${longest.toFixed(0)} ms = ${(longest / 50).toFixed(2)}x the 50 ms it may take; ${tasks.length} tasks over 50 ms`,
    );
    await context.close();
  } finally {
    await browser.close();
    await backend.stop();
  }
}

await main();
