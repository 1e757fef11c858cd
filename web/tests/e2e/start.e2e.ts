import { existsSync, statSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import type { BrowserContext, Page } from 'playwright-core';
import { readQuerySnapshot, useBrowser } from './browser';
import { chatIdByName } from './chat';
import { press, wheelTo } from './person';

const suite = useBrowser({ reset: true });
const dist = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../dist');

describe('the built client served by the development backend', () => {
  it('loads with every mount point, also on a deep route', async () => {
    const base = suite.base();
    const { page, context, errors } = await suite.signIn('anna_smirnova');
    for (const route of ['/', '/chats/all', '/contacts/company/1']) {
      const response = await page.goto(base + route);
      expect(response?.status()).toBe(200);
      for (const id of ['root', 'calls-root', 'modal-root', 'notification-root', 'swiper-root']) {
        expect(await page.locator(`#${id}`).count(), id).toBe(1);
      }
      await page.locator('#root > *').first().waitFor();
      // the page-wide styles (both themes' palettes) come with the first script whatever else is split off
      expect(await page.evaluate(() => getComputedStyle(document.documentElement).getPropertyValue('--control-primary').trim()), route).not.toBe('');
    }
    expect(errors).toEqual([]);
    await context.close();
  });
});

/**
 * The backend is gone for this context: the client's own files still load (as they do from the
 * program's embedded files), while every request to the API is refused and the socket never opens.
 */
async function stopBackend(context: BrowserContext, base: string): Promise<() => Promise<void>> {
  const origin = new URL(base).origin;
  await context.routeWebSocket(/.*/, (ws) => ws.close({ code: 1006, reason: 'gone' }));
  const serve = async (route: Parameters<Parameters<BrowserContext['route']>[1]>[0]) => {
    const request = route.request();
    const url = new URL(request.url());
    const file = path.join(dist, path.posix.normalize(decodeURIComponent(url.pathname)));
    if (url.origin === origin && file.startsWith(dist) && existsSync(file) && statSync(file).isFile()) return route.fulfill({ path: file });
    if (url.origin === origin && request.resourceType() === 'document') return route.fulfill({ path: path.join(dist, 'index.html') });
    return route.abort('connectionrefused');
  };
  await context.route(() => true, serve);
  return async () => {
    await context.unroute(() => true, serve);
    await context.unrouteAll({ behavior: 'ignoreErrors' });
  };
}

/** The names on the chat cards now shown, top to bottom. */
async function shownChats(page: Page): Promise<string[]> {
  return page
    .getByTestId('chat-card')
    .evaluateAll((cards) =>
      cards.map((c) => `${c.getAttribute('aria-label')}: ${c.querySelector('[data-testid="chat-card-text"]')?.textContent ?? ''}`),
    );
}

const chatsEntry = (snapshot: any) => snapshot?.clientState?.queries?.find((q: any) => q.queryHash === '["get-chats","all"]');

describe('starting from the cache', () => {
  it('two starts without the backend both show the cached chat list; with the backend back the list is fresh', async () => {
    const base = suite.base();
    const { page, context, errors } = await suite.signIn('anna_smirnova');
    await page.goto(base + '/chats/all');
    await page.getByTestId('chat-card').nth(3).waitFor();
    const online = await shownChats(page);
    await expect.poll(async () => chatsEntry(await readQuerySnapshot(page))?.state?.data !== undefined, { timeout: 30000 }).toBe(true);
    await page.close(); // the user quits

    const restart = await stopBackend(context, base);
    for (const start of [1, 2]) {
      const offline = await context.newPage();
      offline.on('pageerror', (e) => errors.push(e.message));
      const startedAt = Date.now();
      await offline.goto(base + '/chats/all');
      await offline.getByTestId('chat-card').nth(3).waitFor();
      expect(await shownChats(offline), `offline start ${start}`).toEqual(online);
      // the refresh a second after the restore fails; the snapshot written after it still holds the list
      await expect
        .poll(async () => (await readQuerySnapshot(offline))?.timestamp > startedAt + 1000, { timeout: 30000 })
        .toBe(true);
      await expect.poll(async () => await shownChats(offline)).toEqual(online);
      const entry = chatsEntry(await readQuerySnapshot(offline));
      expect(entry?.state?.status, `snapshot after offline start ${start}`).toBe('success');
      expect(entry.state.data.pages[0].data.data.length).toBeGreaterThan(3);
      expect(await offline.getByText('Чатов пока нет').count()).toBe(0);
      await offline.close();
    }

    // meanwhile someone wrote to a chat of the list; once the backend is back the start shows it
    const hike = await chatIdByName(base, 2, 'Поход на Эльбрус 🏔');
    const text = `Снова на связи ${Date.now()}`;
    await suite.api().as(2, 'send', { chat_id: hike, text });
    await restart();
    const back = await context.newPage();
    back.on('pageerror', (e) => errors.push(e.message));
    await back.goto(base + '/chats/all');
    await back.getByTestId('chat-card').filter({ hasText: text }).waitFor({ timeout: 30000 });
    expect(errors).toEqual([]);
    await context.close();
  }, 180000);
});

// Every frame from the press on: the marked tab, which list element shows (a number per element),
// its first card, and how many of its avatars wait with a spinner.
const WATCH_FRAMES = `(() => {
  const w = window;
  // a watcher of an earlier press whose last frame is still due must not write into this one's
  // frames: on a busy machine the next watcher can start before that frame comes
  const mine = (w.__watcher = (w.__watcher ?? 0) + 1);
  const ids = new WeakMap();
  let next = 0;
  w.__frames = [];
  w.__clicked = undefined;
  // the first frame drawn after the press's click has been handled
  addEventListener('click', () => (w.__clicked = w.__frames.length), { once: true, capture: true });
  const look = () => {
    if (w.__watcher !== mine) return;
    const list = document.querySelector('[data-testid="chats-list"]');
    if (list && !ids.has(list)) ids.set(list, next++);
    // the list's ancestors, outermost first, each with its number: a new list tells which of them is new too
    const line = [];
    for (let n = list?.parentElement; n && n !== document.body; n = n.parentElement) {
      if (!ids.has(n)) ids.set(n, next++);
      line.unshift(n.tagName.toLowerCase() + (n.dataset.testid ? '#' + n.dataset.testid : '') + '.' + String(n.className).split(' ')[0] + '=' + ids.get(n));
    }
    w.__frames.push({
      line: line.join(' > '),
      tab: document.querySelector('[data-testid="chats-list-pane"] [role="tab"][aria-selected="true"]')?.textContent ?? null,
      list: list ? ids.get(list) : null,
      first: list ? [...list.querySelectorAll('[data-testid="chat-card"]')].slice(0, 4).map((c) => c.getAttribute('aria-label')).join(' | ') : null,
      spinning: list ? list.querySelectorAll('[data-testid="avatar"] [role="progressbar"]').length : 0,
    });
    if (!w.__stop) requestAnimationFrame(look);
  };
  requestAnimationFrame(look);
})()`;

type Frame = { tab: string | null; list: number | null; first: string | null; spinning: number; line: string };

describe('switching the list\'s tab', () => {
  it('marks the pressed tab at once and for good, and shows its cached list with the avatars already drawn', async () => {
    const base = suite.base();
    const { page, context, errors } = await suite.signIn('anna_smirnova');
    const cards = page.getByTestId('chat-card');
    const tabs = page.getByTestId('chats-list-pane').getByRole('tab');
    const firstCards = async () =>
      (await cards.evaluateAll((all) => all.slice(0, 4).map((c) => c.getAttribute('aria-label')))).join(' | ');
    const spinners = page.getByTestId('chats-list').locator('[data-testid="avatar"] [role="progressbar"]');
    const firstOf: Record<string, string> = {};
    // the user looks at both tabs once: their lists and avatars are then held
    for (const [tab, route] of [
      ['Личные', '/chats/personal'],
      ['Все', '/chats/all'],
    ] as const) {
      if (tab === 'Личные') {
        await page.goto(base + '/chats/all');
        await cards.nth(3).waitFor();
      }
      await press(tabs.getByText(tab, { exact: true }));
      await page.waitForURL('**' + route);
      await expect.poll(() => spinners.count(), { timeout: 30000 }).toBe(0);
      await expect.poll(async () => (await tabs.and(page.locator('[aria-selected="true"]')).textContent()) ?? '').toBe(tab);
      firstOf[tab] = await firstCards();
    }
    expect(firstOf['Личные']).not.toBe(firstOf['Все']);

    for (const [from, to] of [
      ['Все', 'Личные'],
      ['Личные', 'Все'],
    ] as const) {
      await page.evaluate('window.__stop = false');
      await page.evaluate(WATCH_FRAMES);
      await press(tabs.getByText(to, { exact: true }));
      await page.waitForURL(to === 'Все' ? '**/chats/all' : '**/chats/personal');
      await expect.poll(firstCards).toBe(firstOf[to]);
      await page.waitForTimeout(1000); // whatever the route's change still brings
      await page.evaluate('window.__stop = true');
      const frames = (await page.evaluate('window.__frames')) as Frame[];
      const clicked = (await page.evaluate('window.__clicked')) as number;
      const after = frames.slice(clicked);
      // from the first frame after the press on, the pressed tab is marked and shows its own list
      expect(after.filter((f) => f.tab !== to).map((f) => f.tab), `${from} → ${to}: marked after the press`).toEqual([]);
      expect(
        after.filter((f) => f.first !== firstOf[to]).map((f) => f.first),
        `${from} → ${to}: the first card while the pressed tab is marked`,
      ).toEqual([]);
      // the list is drawn once for the new tab, not again when the route catches up
      expect(
        new Set(after.map((f) => f.list)).size,
        `${from} → ${to}: lists drawn after the press; their ancestors: ${[...new Set(after.map((f) => f.line))].join(' || ')}`,
      ).toBe(1);
      expect(Math.max(...frames.map((f) => f.spinning)), `${from} → ${to}: avatars waiting`).toBe(0);
    }
    expect(errors).toEqual([]);
    await context.close();
  }, 120000);
});

/** The client's scripts the page has fetched so far, by file name without its hash. */
const scriptsFetched = (page: Page) =>
  page.evaluate(() =>
    performance
      .getEntriesByType('resource')
      .map((e) => /\/static\/js\/([^./]+)[^/]*\.js$/.exec(new URL(e.name).pathname)?.[1])
      .filter((n): n is string => !!n),
  );

describe('what the chat list is drawn without', () => {
  it('comes in idle time after the list: the first chat, track and dialog opened fetch no code', async () => {
    const base = suite.base();
    const { page, context, errors } = await suite.signIn('ivan_petrov');
    await page.goto(base + '/chats/all');
    await page.getByTestId('chat-card').nth(3).waitFor();
    // nobody has touched the page: the open chat's code and the slider come by themselves
    const lazy = ['panes', 'rc-slider'];
    await expect.poll(async () => (await scriptsFetched(page)).filter((n) => lazy.includes(n)).sort(), { timeout: 15000 }).toEqual(lazy);
    const before = (await scriptsFetched(page)).length;

    const media = page.getByTestId('chat-card').filter({ hasText: 'Музыка и видео' }).first();
    await wheelTo(page.getByTestId('chats-list'), media);
    await press(media);
    const track = page.getByTestId('audio-item').filter({ hasText: 'Вечерняя мелодия.mp3' });
    await press(track.getByRole('button').first());
    // the bar's seek slider is the library's own at once, with its handle
    await page.getByTestId('player-seek').locator('.rc-slider-handle').waitFor();
    await press(page.getByRole('button', { name: 'Новое сообщение' }));
    await page.getByRole('dialog').getByRole('button', { name: 'Создать группу' }).waitFor();
    expect((await scriptsFetched(page)).slice(before)).toEqual([]);
    expect(errors).toEqual([]);
    await context.close();
  }, 60000);
});

describe('a script that failed to come ahead of its use', () => {
  it('is fetched again when first used, and the failed head start is no error of the page', async () => {
    const base = suite.base();
    const { page, context, errors } = await suite.signIn('ivan_petrov');
    // the waveform's library is refused once, as a network that drops out for a moment
    let refused = 0;
    await page.route(/\/static\/js\/wavesurfer[^/]*\.js$/, (route) => (refused++ ? route.continue() : route.abort('connectionreset')));
    await page.goto(base + '/chats/all');
    await page.getByTestId('chat-card').nth(3).waitFor();
    // nobody has touched the page: the idle head start asks for it and is refused
    await expect.poll(() => refused, { timeout: 15000 }).toBe(1);

    const media = page.getByTestId('chat-card').filter({ hasText: 'Музыка и видео' }).first();
    await wheelTo(page.getByTestId('chats-list'), media);
    await press(media);
    // a voice message draws its waveform and knows its length: the library came on the second ask
    const voice = page.getByTestId('voice-item').first();
    await expect.poll(() => voice.getByTestId('voice-time').textContent(), { timeout: 10000 }).toMatch(/\d\d:\d\d/);
    await voice.getByTestId('voice-wave').locator('div').first().waitFor();
    expect(refused).toBe(2);
    expect(errors).toEqual([]);
    await context.close();
  }, 60000);
});
