import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import type { Browser, Page, Request } from 'playwright-core';
import { launchOnDisplay, useBrowser } from './browser';
import { startDisplay, type Display } from './display';
import { chatIdByName, openChat as openChatIn, type OpenedChat } from './chat';
import { press, reach, wheelTo } from './person';

// The message list against the development backend: Иван (2) and Мария (3) in the demo group
// «Архив проекта «Маяк»» of 3,000 read messages "№1." to "№2999."; its newest message, by Мария,
// answers message №2900, which stands on page 4.
const ANNA = 1;
const IVAN = 2;
const MARIA = 3;
const SERGEY = 8;
const LONG_CHAT = 'Архив проекта «Маяк»';

const { browser, base, api } = useBrowser({ reset: true });
let longChatId: number;

beforeEach(async () => {
  longChatId = await chatIdByName(base(), IVAN, LONG_CHAT);
});

type Opened = OpenedChat;
const openChat = (user: number, chatId: number, watch?: (page: Page) => void) => openChatIn(browser(), base(), user, chatId, watch);

const list = (page: Page) => page.getByTestId('messages-list');
/** The row of the message whose text starts with "№n." */
const numbered = (page: Page, n: number) =>
  list(page).locator('[data-message-id]', { hasText: `№${n}.`, hasNot: page.getByTestId('message-reply') });

/** Where an element stands inside the list's view, in px from the view's top and bottom. */
async function placeInView(page: Page, selector: string) {
  return page.evaluate((sel) => {
    const root = document.querySelector('[data-testid="messages-list"]')!.getBoundingClientRect();
    const el = document.querySelector(sel)!.getBoundingClientRect();
    return { top: el.top - root.top, bottom: root.bottom - el.bottom, middle: (el.top + el.bottom) / 2 - (root.top + root.bottom) / 2 };
  }, selector);
}

/** How far the middle of a message's topmost element stands from the middle of the view: the first
 * separator line placed before its row, else its row. */
const topmostMiddle = (page: Page, id: string) =>
  page.evaluate((messageId) => {
    const root = document.querySelector('[data-testid="messages-list"]')!.getBoundingClientRect();
    let top = document.querySelector(`[data-message-id="${messageId}"]`)!;
    for (let prev = top.previousElementSibling; prev?.matches('[data-line]'); prev = prev.previousElementSibling) top = prev;
    const box = top.getBoundingClientRect();
    return (box.top + box.bottom) / 2 - (root.top + root.bottom) / 2;
  }, id);

const inView = (page: Page, selector: string) =>
  page.evaluate((sel) => {
    const root = document.querySelector('[data-testid="messages-list"]')!.getBoundingClientRect();
    const el = document.querySelector(sel)?.getBoundingClientRect();
    return !!el && el.bottom >= root.top && el.top <= root.bottom;
  }, selector);

/** Мария writes `count` messages "Новое 1." … in the long chat; the last one's id. */
async function mariaWrites(count: number): Promise<number> {
  let id = 0;
  for (let n = 1; n <= count; n++) {
    const { data } = (await api().as(MARIA, 'send', { chat_id: longChatId, text: `Новое ${n}.` })) as { data: { id: number } };
    id = data.id;
  }
  return id;
}
const newRow = (page: Page, n: number) => list(page).locator('[data-message-id]', { hasText: `Новое ${n}.` });

const scrollTopOf = (page: Page) => list(page).evaluate((el) => el.scrollTop);

describe('opening a chat', () => {
  it('without unread messages opens at the newest message', async () => {
    const ivan = await openChat(IVAN, longChatId);
    await list(ivan.page).getByText('Возвращаясь к этому: всё сделано.').waitFor();
    await expect.poll(() => scrollTopOf(ivan.page)).toBe(0);
    const bottom = await placeInView(ivan.page, '[data-testid="messages-bottom"]');
    expect(Math.abs(bottom.bottom)).toBeLessThan(12);
    expect(ivan.pages).toEqual([1]);
    expect(ivan.errors).toEqual([]);
    await ivan.close();
  });
});

describe('switching between two chats', () => {
  // each time a chat opens its view is full in the first frame drawn, and soon the rows near it are all in the page, in order;
  // a tall window, which the newest box of rows does not fill
  const shown = (page: Page) =>
    page.evaluate(() => {
      const root = document.querySelector('[data-testid="messages-list"]')!;
      const view = root.getBoundingClientRect();
      const rows = [...root.querySelectorAll('[data-message-id]')];
      // boxes of rows not drawn, within a view's height of the view
      const near = [...root.querySelectorAll('[data-chunk][data-empty]')].filter((b) => {
        const r = b.getBoundingClientRect();
        return r.bottom >= view.top - view.height && r.top <= view.bottom + view.height;
      });
      return { ids: rows.map((r) => Number(r.getAttribute('data-message-id'))), emptyNear: near.length };
    });

  it('the view is filled at once, and the rows near it are soon all drawn, oldest first', async () => {
    const big = await chatIdByName(base(), ANNA, 'Иван Петров');
    const small = await chatIdByName(base(), ANNA, 'Дмитрий Соколов');
    const anna = await openChat(ANNA, small);
    const { page } = anna;
    await page.setViewportSize({ width: 1024, height: 2000 });
    await list(page).locator('[data-message-id]').first().waitFor();
    for (const id of [big, small, big, small, big]) {
      const card = page.locator(`[data-testid="chat-card"][data-chat-id="${id}"]`);
      // from the press on, each frame looks for the other chat's first rows (those of the chat left are marked)
      await page.evaluate((chatId) => {
        const w = window as unknown as { __first?: { gapAtTop: number; all: boolean } };
        w.__first = undefined;
        document.querySelectorAll('[data-testid="messages-list"] [data-message-id]').forEach((r) => r.setAttribute('data-left', ''));
        const look = () => {
          const root = document.querySelector('[data-testid="messages-list"]');
          const rows = root ? [...root.querySelectorAll('[data-message-id]')] : [];
          if (location.pathname.endsWith(`/chat/${chatId}`) && rows.length && !document.querySelector('[data-left]')) {
            w.__first = {
              gapAtTop: Math.min(...rows.map((r) => r.getBoundingClientRect().top)) - root!.getBoundingClientRect().top,
              all: rows.length === Number(root!.getAttribute('data-loaded')),
            };
          } else requestAnimationFrame(look);
        };
        requestAnimationFrame(look);
      }, id);
      // the card may stand below the chat list's edge: the wheel brings it, as a person would turn it
      const cards = page.getByTestId('chats-list');
      const spot = await wheelTo(cards, card, 300, 30).catch(() => wheelTo(cards, card, -300, 60));
      await page.mouse.click(spot.x, spot.y);
      await page.waitForFunction(() => !!(window as unknown as { __first?: unknown }).__first);
      const first = await page.evaluate(() => (window as unknown as { __first: { gapAtTop: number; all: boolean } }).__first);
      // (a chat whose loaded rows are all drawn and shorter than the view stands at its bottom, the older page on its way)
      if (!first.all) expect(first.gapAtTop, 'no blank above the first rows drawn').toBeLessThanOrEqual(0);
      await expect
        .poll(async () => {
          const now = await shown(page);
          return now.ids.length > 0 && now.emptyNear === 0;
        })
        .toBe(true);
      const { ids } = await shown(page);
      expect(new Set(ids).size).toBe(ids.length);
      expect(ids).toEqual([...ids].sort((a, b) => a - b));
    }
    expect(anna.errors).toEqual([]);
    await anna.close();
  });
});

describe('a chat with 45 unread messages', () => {
  it('opens at page 2 with the "Непрочитанные" line at the bottom of the view; page 1 loads once the newer sentinel shows', async () => {
    await mariaWrites(45);
    const ivan = await openChat(IVAN, longChatId);
    const line = list(ivan.page).locator('[data-first-unread-marker]');
    await line.waitFor();
    expect(await line.textContent()).toBe('Непрочитанные');
    // its sentinel reads the oldest unread message, "Новое 1.": the line moves on to the next one,
    // just below the view, and "Новое 1." is left at the bottom of the view, where its line stood
    const first = await newRow(ivan.page, 1).getAttribute('data-message-id');
    await expect.poll(() => ivan.reads.map((r) => r.message_id)).toEqual([Number(first)]);
    await expect.poll(async () => (await placeInView(ivan.page, '[data-first-unread-marker]')).bottom).toBeLessThan(0);
    const lowest = await placeInView(ivan.page, `[data-message-id="${first}"]`);
    expect(Math.abs(lowest.bottom)).toBeLessThan(60);
    // the down button counts the rest
    await expect.poll(() => list(ivan.page).getByTestId('counter').textContent()).toBe('44');
    // the newest end was never in view: the chat was not listened to, nor left at once
    expect(ivan.sent.filter((f) => f.event === 'ChatListenersUpdated')).toEqual([]);
    // older pages may follow through their own sentinel, the newer one not yet
    expect(ivan.pages[0]).toBe(2);
    expect(ivan.pages).not.toContain(1);

    // turning the wheel down brings the newer sentinel into view
    const box = (await list(ivan.page).boundingBox())!;
    await ivan.page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    for (let i = 0; i < 20 && !(await inView(ivan.page, '[data-sentinel="newer"]')); i++) await ivan.page.mouse.wheel(0, 120);
    // asked once the observer reports it and any older page still on its way has landed
    await expect.poll(() => ivan.pages.filter((p) => p === 1), { timeout: 15000 }).toEqual([1]);
    await newRow(ivan.page, 45).waitFor();
    expect(ivan.errors).toEqual([]);
    await ivan.close();
  });
});

// Анна and Дмитрий: 40 unread messages from him, every eighth a picture, the oldest unread among them;
// his message before them is "Конечно, вечером всё скину."
describe('a chat with unread pictures', () => {
  /** Opens Анна's chat with Дмитрий with every picture and avatar answered `ms` late; resolves once all have come. */
  async function openWithSlowPictures(ms: number) {
    const chatId = await chatIdByName(base(), ANNA, 'Дмитрий Соколов');
    await api().slow({ method: 'GET', path: '/storage/**', ms, count: 0 });
    // watched from the page's first request on: once the socket is in, the chat's pictures may be
    // asked for before the list is found, and a request never seen to start is never seen to end
    const pending = new Set<Request>();
    const pictures = new Set<string>();
    const ofStorage = (r: Request) => new URL(r.url()).pathname.startsWith('/storage/');
    const done = (r: Request) => {
      if (!pending.delete(r)) return;
      if (new URL(r.url()).pathname.startsWith('/storage/chat/')) pictures.add(r.url());
    };
    const anna = await openChat(ANNA, chatId, (page) => {
      page.on('request', (r) => ofStorage(r) && pending.add(r));
      page.on('requestfinished', done);
      page.on('requestfailed', done);
    });
    const loaded = async () => {
      await expect
        .poll(() => (pictures.size > 0 && pending.size === 0) || [...pending].map((r) => r.url()), { timeout: 30000 })
        .toBe(true);
      // drawn: every picture of the list has come and has its size
      await expect
        .poll(
          () =>
            list(anna.page).evaluate((el) => {
              const items = el.querySelectorAll('[data-testid="image-item"]');
              const imgs = Array.from(el.querySelectorAll<HTMLImageElement>('[data-testid="image-item"] img'));
              return items.length > 0 && imgs.length >= items.length && imgs.every((img) => img.complete && img.naturalWidth > 0);
            }),
          { timeout: 15000 },
        )
        .toBe(true);
      await anna.page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    };
    return { anna, chatId, loaded };
  }
  const before = (page: Page) => list(page).locator('[data-message-id]', { hasText: 'Конечно, вечером всё скину.' });

  it('opens at its first unread message and stays there while the pictures above and below it load', async () => {
    const { anna, loaded } = await openWithSlowPictures(2500);
    await before(anna.page).waitFor();
    await loaded();
    // the chat begins two messages above the line, so the list stands at its top with the line as low
    // as that allows: the message before the line in view, above the unread ones, not pushed out by them
    const id = await before(anna.page).getAttribute('data-message-id');
    const above = await placeInView(anna.page, `[data-message-id="${id}"]`);
    expect(above.top).toBeGreaterThanOrEqual(0);
    expect(above.bottom).toBeGreaterThan(0);
    const top = await list(anna.page).evaluate((el) => el.scrollTop + (el.scrollHeight - el.clientHeight));
    expect(Math.abs(top)).toBeLessThan(2);
    expect(anna.errors).toEqual([]);
    await api().clearSlow();
    await anna.close();
  });

  it('reads every unread message that comes into view: at the newest end the counters are gone', async () => {
    const { anna, chatId, loaded } = await openWithSlowPictures(1500);
    await before(anna.page).waitFor();
    await loaded();
    const card = anna.page.locator(`[data-testid="chat-card"][data-chat-id="${chatId}"]`);
    await expect.poll(async () => Number(await card.getByTestId('counter').textContent())).toBeGreaterThan(20);
    await press(anna.page.getByTestId('messages-down'));
    // the pointer leaves the list at once: no row is read by it passing over
    await anna.page.mouse.move(5, 5);
    await expect.poll(() => anna.page.getByTestId('messages-down').count()).toBe(0);
    // the newest message is in view, so is every message up to it: one mark tells the server of all
    const newest = Number(await list(anna.page).locator('[data-message-id]').last().getAttribute('data-message-id'));
    await expect.poll(() => anna.reads.map((r) => r.message_id).at(-1), { timeout: 10000 }).toBe(newest);
    await expect.poll(() => card.getByTestId('counter').count(), { timeout: 10000 }).toBe(0);
    expect(anna.errors).toEqual([]);
    await api().clearSlow();
    await anna.close();
  });
});

describe('the keyboard', () => {
  it('scrolls the list once a click gave it the focus: PageUp by a view less a line, arrows, Space, Home and End', async () => {
    const ivan = await openChat(IVAN, longChatId);
    await numbered(ivan.page, 2999).waitFor();
    await expect.poll(() => scrollTopOf(ivan.page)).toBe(0);
    // a click on a separator line in view, which does nothing else (the newest plain text where no line is in view);
    // a line half under the header is not where a person clicks
    const lineAt = await list(ivan.page).evaluate((el) => {
      const view = el.getBoundingClientRect();
      return [...el.querySelectorAll('[data-line]')].findIndex((line) => {
        const r = line.getBoundingClientRect();
        const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
        return r.top >= view.top && r.bottom <= view.bottom && !!hit && line.contains(hit);
      });
    });
    // (the newest row holds a reply's quote, which a click follows)
    await press(lineAt >= 0 ? list(ivan.page).locator('[data-line]').nth(lineAt) : numbered(ivan.page, 2999).getByTestId('message-text'));
    expect(await list(ivan.page).evaluate((el) => document.activeElement === el)).toBe(true);
    const view = await list(ivan.page).evaluate((el) => el.clientHeight);
    const steps: Array<[key: string, offset: (before: number) => number]> = [
      ['PageUp', (b) => b - (view - 40)],
      ['ArrowUp', (b) => b - 40],
      ['ArrowDown', (b) => b + 40],
      ['Shift+Space', (b) => b - (view - 40)],
      ['PageDown', (b) => b + (view - 40)],
      ['Space', (b) => b + (view - 40)],
    ];
    for (const [key, offset] of steps) {
      const at = await scrollTopOf(ivan.page);
      await ivan.page.keyboard.press(key);
      await expect.poll(() => scrollTopOf(ivan.page), { message: key }).toBe(Math.min(0, offset(at)));
    }
    // Home reaches the oldest loaded message, and the page before it is asked for as scrolling there would
    await ivan.page.keyboard.press('Home');
    await expect.poll(() => ivan.pages, { timeout: 10000 }).toContain(2);
    await ivan.page.keyboard.press('End');
    await expect.poll(() => inView(ivan.page, '[data-testid="messages-bottom"]')).toBe(true);
    expect(await list(ivan.page).getAttribute('role')).toBe('log');
    expect(ivan.errors).toEqual([]);
    await ivan.close();
  });

  it('meets the rows in reading order, oldest first; Tab from the list goes to the topmost control in view, then to the one below it', async () => {
    // three links from Мария, each a card that takes the focus, and a plain text under them
    for (const n of [1, 2, 3]) await api().as(MARIA, 'send', { chat_id: longChatId, text: `Ссылка ${n}: https://example.org/${n}` });
    await api().as(MARIA, 'send', { chat_id: longChatId, text: 'Вот три ссылки.' });
    const ivan = await openChat(IVAN, longChatId);
    await loadOlderPages(ivan, 3);
    await goToNewest(ivan.page);

    // the page holds the messages as they are read: ids and the demo numbers rise from the top down
    const order = await list(ivan.page)
      .locator('[data-message-id]')
      .evaluateAll((rows) =>
        // (a reply's quote names the older message it answers)
        rows.map((r) => [Number(r.getAttribute('data-message-id')), r.querySelector('[data-testid="message-reply"]') ? NaN : Number(/№(\d+)\./.exec(r.textContent ?? '')?.[1] ?? NaN)]),
      );
    expect(order.length).toBeGreaterThan(30);
    const ids = order.map(([id]) => id);
    expect(ids).toEqual([...ids].sort((a, b) => a - b));
    const numbers = order.map(([, n]) => n).filter((n) => !Number.isNaN(n));
    expect(numbers.length).toBeGreaterThan(30);
    expect(numbers).toEqual([...numbers].sort((a, b) => a - b));

    // the controls a person sees, from the top of the view down
    const controlsInView = () =>
      list(ivan.page).evaluate((el) => {
        const view = el.getBoundingClientRect();
        return Array.from(el.querySelectorAll<HTMLElement>('a[href], button, [tabindex="0"]'))
          .filter((c) => c !== el && !c.closest('[data-testid="messages-down"]'))
          .map((c) => ({ c, r: c.getBoundingClientRect() }))
          .filter(({ r }) => r.width > 0 && r.top >= view.top && r.bottom <= view.bottom)
          .sort((a, b) => a.r.top - b.r.top)
          .map(({ c }) => c.textContent);
      });
    const focused = () => ivan.page.evaluate(() => document.activeElement?.textContent);
    const shown = await controlsInView();
    expect(shown.filter((t) => t?.includes('example.org')).length).toBeGreaterThanOrEqual(2);
    await press(list(ivan.page).getByTestId('message-text').filter({ hasText: 'Вот три ссылки.' }));
    expect(await list(ivan.page).evaluate((el) => document.activeElement === el)).toBe(true);
    const at = await scrollTopOf(ivan.page);
    await ivan.page.keyboard.press('Tab');
    expect(await focused()).toBe(shown[0]);
    await ivan.page.keyboard.press('Tab');
    expect(await focused()).toBe(shown[1]);
    // nothing moved for it: both stood in view
    expect(await scrollTopOf(ivan.page)).toBe(at);
    expect(ivan.errors).toEqual([]);
    await ivan.close();
  });
});

describe('a text selection', () => {
  /** Where a person puts the pointer to begin or end a selection of a row's text: just inside the first or the last letter of its words. */
  const textEdge = (row: ReturnType<Page['locator']>, edge: 'start' | 'end') =>
    row.getByTestId('message-text').evaluate((box, which) => {
      const walker = document.createTreeWalker(box, NodeFilter.SHOW_TEXT);
      let t = walker.nextNode() as Text | null;
      while (t && !t.data.includes('№')) t = walker.nextNode() as Text | null;
      if (!t) throw new Error('no words');
      const range = document.createRange();
      const at = which === 'start' ? t.data.indexOf('№') : t.data.trimEnd().length - 1;
      range.setStart(t, at);
      range.setEnd(t, at + 1);
      const r = range.getBoundingClientRect();
      return { x: which === 'start' ? r.left + 1 : r.right - 1, y: r.top + r.height / 2 };
    }, edge);

  it('across two messages, made with the pointer, survives scrolling far away and back; "Копировать выделенное" copies it', async () => {
    const ivan = await openChat(IVAN, longChatId);
    await ivan.page.context().grantPermissions(['clipboard-read', 'clipboard-write'], { origin: base() });
    await numbered(ivan.page, 2999).waitFor();
    // three pages: the view stands among the second page's rows, in a box that holds no page sentinel
    await loadOlderPages(ivan, 3);
    const pair = await list(ivan.page).evaluate((el) => {
      const view = el.getBoundingClientRect();
      const rows = Array.from(el.querySelectorAll<HTMLElement>('[data-message-id]')).filter((row) => {
        const r = row.getBoundingClientRect();
        return r.top > view.top + 20 && r.bottom < view.bottom - 20 && row.querySelector('[data-testid="message-text"]') && !row.querySelector('[data-testid="message-reply"]');
      });
      for (let i = 0; i + 1 < rows.length; i++) {
        const [a, b] = [rows[i], rows[i + 1]];
        // next to each other, with no separator line between
        if (a.parentElement === b.parentElement && a.nextElementSibling === b) return [a.dataset.messageId!, b.dataset.messageId!];
      }
      return null;
    });
    expect(pair).not.toBeNull();
    const [upper, lower] = pair!.map((id) => list(ivan.page).locator(`[data-message-id="${id}"]`));
    // the demo numbers that begin their words
    const texts = await Promise.all([upper, lower].map(async (r) => /№\d+\./.exec((await r.getByTestId('message-text').textContent()) ?? '')![0]));
    const from = await textEdge(upper, 'start');
    const to = await textEdge(lower, 'end');
    await ivan.page.mouse.move(from.x, from.y);
    await ivan.page.mouse.down();
    await ivan.page.mouse.move(to.x, to.y, { steps: 8 });
    await ivan.page.mouse.up();
    const selected = () => ivan.page.evaluate(() => window.getSelection()?.toString() ?? '');
    const both = (text: string) => texts.every((t) => text.includes(t));
    expect(await selected()).toSatisfy(both);

    // up with the wheel until the box of the selection stands far below the view, where rows are emptied
    const box = (await list(ivan.page).boundingBox())!;
    await ivan.page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    // the box itself stays in the page, drawn or not
    const selectionBox = await upper.evaluateHandle((row) => row.parentElement!);
    const viewsBelow = () =>
      selectionBox.evaluate((el) => {
        const view = el.closest('[data-testid="messages-list"]')!.getBoundingClientRect();
        return (el.getBoundingClientRect().top - view.bottom) / view.height;
      });
    for (let i = 0; i < 300 && (await viewsBelow()) < 4; i++) await ivan.page.mouse.wheel(0, -120);
    expect(await viewsBelow()).toBeGreaterThanOrEqual(4);
    // the list empties far boxes while it is idle: a page on its way lands first, and an idle stretch follows
    await expect.poll(() => list(ivan.page).getAttribute('data-fetching'), { timeout: 15000 }).toBeNull();
    await ivan.page.waitForTimeout(1500);
    expect(await selected()).toSatisfy(both);

    // and back down until the selected rows stand in view again
    const lowerInView = () => lower.evaluate((row) => {
      const view = row.closest('[data-testid="messages-list"]')!.getBoundingClientRect();
      const r = row.getBoundingClientRect();
      return r.top >= view.top && r.bottom <= view.bottom;
    }).catch(() => false);
    for (let i = 0; i < 300 && !(await lowerInView()); i++) await ivan.page.mouse.wheel(0, 120);
    expect(await lowerInView()).toBe(true);
    expect(await selected()).toSatisfy(both);
    await press(lower.getByTestId('message-bubble'), { button: 'right' });
    await press(ivan.page.getByTestId('message-menu').getByRole('menuitem', { name: 'Копировать выделенное' }));
    await expect.poll(() => ivan.page.evaluate(() => navigator.clipboard.readText()).then(both)).toBe(true);
    expect(ivan.errors).toEqual([]);
    await ivan.close();
  });
});

describe('the delete question', () => {
  /** Ivan's own message in the long chat, written from another device, and its row. */
  async function ownMessage(opened: Opened, text: string) {
    const { data } = (await api().as(IVAN, 'send', { chat_id: longChatId, text })) as { data: { id: number } };
    const row = list(opened.page).locator(`[data-message-id="${data.id}"]`);
    await row.waitFor();
    return { id: data.id, row };
  }
  const askDelete = async (page: Page, row: ReturnType<Page['locator']>) => {
    await press(row.getByTestId('message-bubble'), { button: 'right' });
    await press(page.getByTestId('message-menu').getByText('Удалить', { exact: true }));
    return page.getByRole('dialog').filter({ hasText: 'Удалить сообщение' });
  };
  const go = (page: Page, to: string) =>
    page.evaluate((path) => {
      history.pushState({}, '', path);
      dispatchEvent(new PopStateEvent('popstate'));
    }, to);

  it('is answered once: cancelled or confirmed, the next chat opened does not ask again, and a delete names the message\'s chat', async () => {
    const ivan = await openChat(IVAN, longChatId);
    await numbered(ivan.page, 2999).waitFor();
    const deletes: string[] = [];
    ivan.page.on('request', (r) => r.method() === 'DELETE' && deletes.push(new URL(r.url()).pathname + ' ' + r.postData()));
    const other = await chatIdByName(base(), IVAN, 'Сергей Морозов');

    const kept = await ownMessage(ivan, 'Это останется');
    const dialog = await askDelete(ivan.page, kept.row);
    await press(dialog.getByRole('button', { name: 'Отмена' }));
    await expect.poll(() => dialog.count()).toBe(0);
    await go(ivan.page, `/chats/all/chat/${other}`);
    await list(ivan.page).locator('[data-message-id]').first().waitFor();
    await ivan.page.waitForTimeout(300);
    expect(await ivan.page.getByRole('dialog').filter({ hasText: 'Удалить сообщение' }).count()).toBe(0);

    await go(ivan.page, `/chats/all/chat/${longChatId}`);
    const gone = await ownMessage(ivan, 'Это удалим');
    const again = await askDelete(ivan.page, gone.row);
    await press(again.getByRole('button', { name: 'Удалить' }));
    await expect.poll(() => gone.row.count()).toBe(0);
    expect(await kept.row.count()).toBe(1);
    await go(ivan.page, `/chats/all/chat/${other}`);
    await list(ivan.page).locator('[data-message-id]').first().waitFor();
    await ivan.page.waitForTimeout(300);
    expect(await ivan.page.getByRole('dialog').filter({ hasText: 'Удалить сообщение' }).count()).toBe(0);
    expect(deletes).toEqual([`/api/v2/chats/${longChatId}/messages ${JSON.stringify({ fromAll: true, messageIds: [gone.id] })}`]);
    expect(ivan.errors).toEqual([]);
    await ivan.close();
  });
});

describe('ticks of one\'s own message', () => {
  it('a text to someone offline keeps one tick in the bubble and the chat card, and shows two once he has read it', async () => {
    const chatId = await chatIdByName(base(), IVAN, 'Сергей Морозов');
    // written from Ivan's other device; the chat then opens at it, its newest message, in view
    const { data } = (await api().as(IVAN, 'send', { chat_id: chatId, text: 'Сергей, ты тут?' })) as { data: { id: number } };
    const ivan = await openChat(IVAN, chatId);
    await list(ivan.page).locator('[data-message-id]').first().waitFor();
    // and it comes back into view after a look at older messages
    await goToNewest(ivan.page);
    const tick = list(ivan.page).locator(`[data-message-id="${data.id}"] [data-tick]`);
    const card = ivan.page.locator(`[data-testid="chat-card"][data-chat-id="${chatId}"]`);
    await expect.poll(() => tick.getAttribute('data-tick')).toBe('sent');
    await expect.poll(() => card.getByLabel('Доставлено').count()).toBe(1);
    // what would have come back by now had the page read its own message
    await ivan.page.waitForTimeout(2500);
    expect(ivan.reads.map((r) => r.message_id)).not.toContain(data.id);
    expect(await tick.getAttribute('data-tick')).toBe('sent');
    expect(await card.getByLabel('Прочитано').count()).toBe(0);

    await api().as(SERGEY, 'read', { chat_id: chatId, message_id: data.id });
    await expect.poll(() => tick.getAttribute('data-tick')).toBe('read');
    await expect.poll(() => card.getByLabel('Прочитано').count()).toBe(1);
    expect(ivan.errors).toEqual([]);
    await ivan.close();
  });
});

describe('a click right after a wheel step', () => {
  it.each([
    ['left', 'on a reply quote jumps to the quoted message'],
    ['right', 'on a bubble opens its menu'],
  ] as const)('with the %s button %s', async (button, _what) => {
    const ivan = await openChat(IVAN, longChatId);
    await numbered(ivan.page, 2999).waitFor();
    await expect.poll(() => scrollTopOf(ivan.page)).toBe(0);
    const quote = list(ivan.page).getByTestId('message-reply').last();
    const { x, y } = await reach(quote);
    await ivan.page.mouse.move(x, y);
    // a touchpad's last small step, the pointer resting; the press follows 30 ms later, without a move
    await ivan.page.mouse.wheel(0, 3);
    await ivan.page.waitForTimeout(30);
    await ivan.page.mouse.down({ button });
    await ivan.page.mouse.up({ button });
    if (button === 'left') await numbered(ivan.page, 2900).waitFor({ timeout: 10000 });
    else await ivan.page.getByTestId('message-menu').waitFor({ timeout: 5000 });
    expect(ivan.errors).toEqual([]);
    await ivan.close();
  });
});

/** Waits until the page has taken a socket frame of `event` whose data passes `match`, and has rendered after it. */
async function frameTaken(opened: Opened, event: string, match: (data: any) => boolean) {
  // a frame of another user's request: on a busy machine it can take longer than a poll's first second
  await expect.poll(() => opened.received.some((f) => f.event === event && match(f.data)), { timeout: 10000 }).toBe(true);
  await opened.page.evaluate(() => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0))));
}

/** Presses "down" until the newest end of the chat is in view. */
async function goToNewest(page: Page) {
  const down = page.getByTestId('messages-down');
  await expect
    .poll(
      async () => {
        if (await inView(page, '[data-testid="messages-bottom"]')) return true;
        // a button on its way out takes no click: look again
        if (await down.isVisible()) await down.click({ timeout: 1000 }).catch(() => undefined);
        return false;
      },
      { timeout: 15000 },
    )
    .toBe(true);
}

/** Brings the older page sentinel into view until page `upTo` has been asked for. */
async function loadOlderPages(opened: Opened, upTo: number) {
  while (!opened.pages.includes(upTo)) {
    const asked = opened.pages.length;
    // the page that came is drawn in steps on a busy machine: its sentinel may stand a moment later
    await expect
      .poll(
        () =>
          list(opened.page).evaluate((el) => {
            const sentinel = el.querySelector('[data-sentinel="older"]');
            sentinel?.scrollIntoView({ block: 'center' });
            return !!sentinel;
          }),
        { timeout: 10000 },
      )
      .toBe(true);
    // the observer's report and the request: on a busy machine longer than a poll's first second
    await expect.poll(() => opened.pages.length, { timeout: 10000 }).toBeGreaterThan(asked);
    // as a person waits for the page to come before scrolling on: until it is drawn the sentinel
    // found is the one that asked, and the next one is only drawn with the page, above the view
    await expect.poll(() => list(opened.page).getAttribute('data-fetching'), { timeout: 15000 }).toBeNull();
  }
  await expect.poll(() => list(opened.page).getAttribute('data-fetching')).toBeNull();
}

/**
 * Scrolls half a view at a time from `from` to `to` (scroll offsets, 0 at the newest end) and, unless
 * told not to, back; the largest drift of a row in view against the step, and whether a page was asked meanwhile.
 */
const walk = (page: Page, from: 'here' | 'top', to: 'top' | 0, andBack = true) =>
  list(page).evaluate(
    async (el, [start, end, back]) => {
      const frames = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
      const middleRow = () => {
        const view = el.getBoundingClientRect();
        return Array.from(el.querySelectorAll<HTMLElement>('[data-message-id]')).find((row) => {
          const box = row.getBoundingClientRect();
          return box.top > view.top && box.bottom < view.bottom;
        });
      };
      const nearTop = -(el.scrollHeight - el.clientHeight) + 3 * el.clientHeight;
      const a = start === 'here' ? el.scrollTop : nearTop;
      const b = end === 'top' ? nearTop : end;
      const step = (Math.sign(b - a) * el.clientHeight) / 2;
      let drift = 0;
      let steps = 0;
      const go = async (target: number) => {
        const row = middleRow()!;
        const [top, offset] = [row.getBoundingClientRect().top, el.scrollTop];
        el.scrollTop = target;
        await frames();
        // against the step asked for: the engine's scroll anchoring may move the offset further, unseen
        drift = Math.max(drift, Math.abs(row.getBoundingClientRect().top - top - (offset - target)));
        steps += 1;
      };
      el.scrollTop = a;
      await frames();
      for (let at = a + step; Math.sign(b - at) === Math.sign(step); at += step) await go(at);
      if (back) {
        for (let at = b - step; Math.sign(at - a) === Math.sign(step); at -= step) await go(at);
        await go(a);
      } else await go(b);
      return { drift, steps, busy: el.hasAttribute('data-fetching') };
    },
    [from, to, andBack] as const,
  );

describe('paging and scrolling', () => {
  // the emoji pictures' host is out of reach here, as for a user offline: only the bubbles drawn
  // before the first failure came back ask for 🎉, none of the later pages' (about two per page)
  it('scrolling up loads each older page once; an emoji picture that failed is not asked again', async () => {
    const ivan = await openChat(IVAN, longChatId);
    const emojiAsked: string[] = [];
    ivan.page.on('request', (r) => r.url().endsWith('/1f389.png') && emojiAsked.push(r.url()));
    await numbered(ivan.page, 2999).waitFor();
    // the rows with 🎉 drawn on the way (far ones leave the page)
    await list(ivan.page).evaluate((el) => {
      const drawn = new Set<string>();
      const note = () => el.querySelectorAll<HTMLElement>('[data-message-id]').forEach((row) => row.textContent?.includes('демо') && drawn.add(row.dataset.messageId!));
      new MutationObserver(note).observe(el, { childList: true, subtree: true });
      note();
      (window as unknown as { demoRows: Set<string> }).demoRows = drawn;
    });
    const box = (await list(ivan.page).boundingBox())!;
    await ivan.page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    // until page 5 is asked for: five pages of full bubbles can take more than 400 steps
    for (let i = 0; i < 1000 && !ivan.pages.includes(5); i++) await ivan.page.mouse.wheel(0, -120);
    await expect.poll(() => list(ivan.page).getAttribute('data-fetching')).toBeNull();
    expect(ivan.pages.slice(0, 5)).toEqual([1, 2, 3, 4, 5]);
    expect(new Set(ivan.pages).size).toBe(ivan.pages.length);
    expect(await ivan.page.evaluate(() => (window as unknown as { demoRows: Set<string> }).demoRows.size)).toBeGreaterThanOrEqual(8);
    expect(emojiAsked.length).toBeLessThanOrEqual(2);
    expect(ivan.errors).toEqual([]);
    await ivan.close();
  });

  // boxes of rows out of view are left undrawn and stand in at a guessed or earlier drawn size: none of
  // that may show, the content in view moves by exactly each step of the user's scrolling
  it('through five loaded pages, and after a jump through pages never drawn yet, the content moves by exactly each step', async () => {
    const ivan = await openChat(IVAN, longChatId);
    await numbered(ivan.page, 2999).waitFor();
    await loadOlderPages(ivan, 5);
    const settle = () => expect.poll(() => list(ivan.page).getAttribute('data-fetching')).toBeNull();
    await settle();
    // from three views below the top (clear of the older page sentinel) to the newest end and back
    const paged = await walk(ivan.page, 'top', 0);
    expect(paged.steps).toBeGreaterThan(20);
    expect(paged).toMatchObject({ busy: false });
    expect(paged.drift).toBeLessThanOrEqual(1);

    // a jump starts the list again at the quoted message's page with as many pages as were loaded:
    // the ones far above were never near the view
    await list(ivan.page).getByTestId('message-reply').last().click();
    await numbered(ivan.page, 2900).waitFor();
    await expect.poll(() => ivan.pages.filter((p) => p >= 8).length).toBeGreaterThan(0);
    await settle();
    const jumped = await walk(ivan.page, 'here', 'top');
    expect(jumped.steps).toBeGreaterThan(10);
    expect(jumped).toMatchObject({ busy: false });
    expect(jumped.drift).toBeLessThanOrEqual(1);
    expect(ivan.errors).toEqual([]);
    await ivan.close();
  });

  it('a wheel step of 120 moves 60 px, one of 3 moves 12 px, both ways', async () => {
    const ivan = await openChat(IVAN, longChatId);
    await numbered(ivan.page, 2999).waitFor();
    await expect.poll(() => scrollTopOf(ivan.page)).toBe(0);
    const box = (await list(ivan.page).boundingBox())!;
    await ivan.page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    const steps: Array<[delta: number, scrollTop: number]> = [
      [-120, -60],
      [-3, -72],
      [-250, -132],
      [3, -120],
      [120, -60],
    ];
    for (const [delta, expected] of steps) {
      await ivan.page.mouse.wheel(0, delta);
      await expect.poll(() => scrollTopOf(ivan.page), { message: `after a delta of ${delta}` }).toBe(expected);
    }
    // once the wheel rests, what it brought under the resting pointer is hovered, and nothing moved for it
    const underPointer = () =>
      ivan.page.evaluate(([x, y]) => document.elementFromPoint(x, y)?.matches(':hover') ?? false, [box.x + box.width / 2, box.y + box.height / 2]);
    await expect.poll(underPointer).toBe(true);
    expect(await scrollTopOf(ivan.page)).toBe(-60);
    // and a pointer that moves on right after a step reaches the bubbles at once
    await ivan.page.mouse.wheel(0, -120);
    const bubbles = list(ivan.page).getByTestId('message-bubble');
    // the fourth from the newest end
    const bubble = await bubbles
      .nth((await bubbles.count()) - 4)
      .evaluate((el) => {
        const r = el.getBoundingClientRect();
        return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
      });
    await ivan.page.mouse.click(bubble.x, bubble.y, { button: 'right' });
    await ivan.page.getByTestId('message-menu').waitFor();
    const opacity = () => ivan.page.getByTestId('messages-scrollbar').evaluate((el) => getComputedStyle(el).opacity);
    await expect.poll(opacity).toBe('1');
    // and it hides once the list stands still
    await expect.poll(opacity, { timeout: 5000 }).toBe('0');
    await ivan.close();
  });
});

describe('rows far from the view', () => {
  const loaded = (page: Page) => list(page).getAttribute('data-loaded').then(Number);
  const rowsInPage = (page: Page) => list(page).locator('[data-message-id]').count();
  /** Where the rows of these messages stand, in px from the newest end of the list: scrolling leaves it as it is. */
  const places = (page: Page, numbers: number[]) =>
    Promise.all(
      numbers.map((n) =>
        numbered(page, n).evaluate((row) => {
          const el = row.closest<HTMLElement>('[data-testid="messages-list"]')!;
          return el.getBoundingClientRect().bottom - row.getBoundingClientRect().bottom - el.scrollTop;
        }),
      ),
    );

  it('after many pages the page holds few of the loaded rows; one scrolled far away and back stands where it stood, nothing in view jumping on the way', async () => {
    const ivan = await openChat(IVAN, longChatId);
    // on page 2: the newest box holds the newer page sentinel, and stays
    await loadOlderPages(ivan, 2);
    const near = [2953, 2954, 2955, 2956, 2957];
    const before = await places(ivan.page, near);
    await loadOlderPages(ivan, 16);
    // the boxes far below are emptied while the list is idle
    await expect.poll(async () => (await rowsInPage(ivan.page)) * 3).toBeLessThan(16 * 30);
    expect(await loaded(ivan.page)).toBeGreaterThanOrEqual(16 * 30);
    await expect.poll(() => numbered(ivan.page, 2955).count()).toBe(0);

    // down to the newest end, half a view at a time, boxes being drawn again below the view on the way
    const down = await walk(ivan.page, 'top', 0, false);
    expect(down.steps).toBeGreaterThan(30);
    expect(down.drift).toBeLessThanOrEqual(1);
    const after = await places(ivan.page, near);
    after.forEach((place, i) => expect(Math.abs(place - before[i]), `№${near[i]}`).toBeLessThanOrEqual(1));

    // up again, then the window narrows: the boxes drawn again below the view come back taller than
    // they were emptied at, and the view follows them
    // the box of rows it stands in (some rows wrap when narrower)
    const height = () => numbered(ivan.page, 2955).evaluate((row) => row.parentElement!.getBoundingClientRect().height);
    const wide = await height();
    await walk(ivan.page, 'here', 'top', false);
    await ivan.page.setViewportSize({ width: 600, height: 720 });
    const narrowed = await walk(ivan.page, 'top', 0, false);
    expect(narrowed.drift).toBeLessThanOrEqual(1);
    expect(await height()).toBeGreaterThan(wide);
    expect(ivan.errors).toEqual([]);
    await ivan.close();
  });

  it('the message in the middle of the view stays there when the window narrows and widens again', async () => {
    const ivan = await openChat(IVAN, longChatId);
    await ivan.page.setViewportSize({ width: 1440, height: 900 });
    await numbered(ivan.page, 2999).waitFor();
    await loadOlderPages(ivan, 8);
    // the boxes far below are emptied while the list is idle
    await expect.poll(() => numbered(ivan.page, 2955).count(), { timeout: 15000 }).toBe(0);
    // the reader turns the wheel a little, then reads what stands in the middle
    const box = (await list(ivan.page).boundingBox())!;
    await ivan.page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    for (let i = 0; i < 3; i++) await ivan.page.mouse.wheel(0, -120);
    const middle = () =>
      list(ivan.page).evaluate((el) => {
        const view = el.getBoundingClientRect();
        const row = document.elementFromPoint((view.left + view.right) / 2, (view.top + view.bottom) / 2)?.closest<HTMLElement>('[data-message-id]');
        return row ? row.dataset.messageId! : null;
      });
    // a person reads a message, not a date line: where the wheel left a line in the middle (where the
    // turns land varies on a busy machine) she turns it a little further
    const lineInMiddle = () =>
      list(ivan.page).evaluate((el) => {
        const view = el.getBoundingClientRect();
        return !!document.elementFromPoint((view.left + view.right) / 2, (view.top + view.bottom) / 2)?.closest('[data-line]');
      });
    // the list has taken note of it once it stands still
    await expect
      .poll(async () => {
        if (await lineInMiddle()) {
          await ivan.page.mouse.wheel(0, -60);
          return false;
        }
        return (await middle()) !== null && (await middle()) === (await list(ivan.page).getAttribute('data-middle'));
      })
      .toBe(true);
    const id = (await middle())!;
    const before = await placeInView(ivan.page, `[data-message-id="${id}"]`);
    // each resize leaves it in the middle, which the list notes again before the next one
    const resizes = [900, 1440, 900, 1440];
    for (const [i, width] of resizes.entries()) {
      await ivan.page.setViewportSize({ width, height: 900 });
      // once the list has settled after the resize (the engine lays it out again a few frames later on a busy machine)
      await expect
        .poll(async () => Math.abs((await placeInView(ivan.page, `[data-message-id="${id}"]`)).middle - before.middle), { message: `after resize ${i + 1} to ${width}` })
        .toBeLessThan(40);
      await expect.poll(() => list(ivan.page).getAttribute('data-middle'), { message: `noted after resize ${i + 1} to ${width}` }).toBe(id);
    }
    expect(ivan.errors).toEqual([]);
    await ivan.close();
  });

  it('a jump to a quoted message whose rows were emptied centres it among its neighbours', async () => {
    const ivan = await openChat(IVAN, longChatId);
    await numbered(ivan.page, 2999).waitFor();
    await loadOlderPages(ivan, 8);
    await goToNewest(ivan.page);
    // №2900, on page 4, far above the view now
    await expect.poll(() => numbered(ivan.page, 2900).count()).toBe(0);
    await list(ivan.page).getByTestId('message-reply').last().click();
    const quoted = numbered(ivan.page, 2900);
    await quoted.waitFor();
    const quotedId = await quoted.getAttribute('data-message-id');
    await expect.poll(async () => Math.abs(await topmostMiddle(ivan.page, quotedId!))).toBeLessThan(40);
    // the boxes around it are drawn too: what shows above and below it are its neighbours, not a gap
    const shown = (n: number) =>
      numbered(ivan.page, n)
        .evaluateAll((rows) => rows.some((row) => {
          const view = row.closest('[data-testid="messages-list"]')!.getBoundingClientRect();
          const box = row.getBoundingClientRect();
          return box.bottom > view.top && box.top < view.bottom;
        }));
    await expect.poll(() => Promise.all([2899, 2901].map(shown))).toEqual([true, true]);
    expect(ivan.errors).toEqual([]);
    await ivan.close();
  });
});

describe("the browser's find in page", () => {
  // the find bar is the browser's own, outside the page: a real window on a display of its own, and
  // the keys pressed on it, as a person does
  let display: Display;
  let windowed: Browser;
  // what a find shows, to be looked at
  const artefacts = path.join(path.dirname(fileURLToPath(import.meta.url)), '../../test-results/message-list');
  beforeAll(async () => {
    fs.mkdirSync(artefacts, { recursive: true });
    display = await startDisplay();
    windowed = await launchOnDisplay(display.name, ['--window-size=1600,1000']);
  });
  afterAll(async () => {
    await windowed?.close();
    await display?.stop();
  });

  it.each([
    { theme: 'light', width: 800, height: 600, side: 'above' },
    { theme: 'dark', width: 1440, height: 900, side: 'below' },
  ] as const)('finds the words of a message whose rows were emptied, and shows them drawn in view, as it does those of a drawn row off screen ($theme, $width×$height)', async ({ theme, width, height, side }) => {
    const ivan = await openChatIn(windowed, base(), IVAN, longChatId, (page) => void page.addInitScript((t) => localStorage.setItem('theme', t), theme));
    const { page } = ivan;
    await page.setViewportSize({ width, height });
    // the init script that stores the theme is not awaited before the chat's page loads: one that loaded
    // first is loaded again with the theme stored
    const themed = () => page.evaluate(() => document.documentElement.dataset.theme);
    if ((await themed()) !== theme) {
      await page.evaluate((t) => localStorage.setItem('theme', t), theme);
      await page.reload();
      await list(page).waitFor();
    }
    expect(await themed()).toBe(theme);
    await numbered(page, 2999).waitFor();
    await loadOlderPages(ivan, 6);
    // №2960 stands in the second box from the newest end, many views below: emptied while the list is idle
    await expect.poll(() => numbered(page, 2960).count(), { timeout: 15000 }).toBe(0);
    // an emptied box stands at the height it was emptied at: what it keeps for the find takes no room and is not drawn
    const emptied = await list(page).evaluate((el) =>
      Array.from(el.querySelectorAll<HTMLElement>('[data-empty]'), (box) => ({
        box: box.getBoundingClientRect().height,
        kept: parseFloat(box.style.height),
        drawn: Array.from(box.querySelectorAll('[data-findable], [data-findable] > *'), (f) => f.getBoundingClientRect().height).reduce((a, b) => a + b, 0),
      })),
    );
    expect(emptied.length).toBeGreaterThan(0);
    for (const e of emptied) expect(e).toEqual({ box: e.kept, kept: e.kept, drawn: 0 });

    // what an emptied box keeps is not read out: the message stands in the accessibility tree once it is drawn
    const cdp = await page.context().newCDPSession(page);
    const spoken = async (words: string) => {
      const { nodes } = (await cdp.send('Accessibility.getFullAXTree')) as { nodes: { ignored: boolean; role?: { value: string }; name?: { value: string } }[] };
      return nodes.filter((n) => !n.ignored && n.role?.value === 'StaticText' && n.name?.value.includes(words)).length;
    };
    const keptNumber = /№\d+\./.exec((await list(page).locator('[data-findable]').first().textContent()) ?? '')![0];
    expect(await spoken(keptNumber)).toBe(0);

    const windows = (await display.xdo('search', '--onlyvisible', '--class', 'chromium')).trim().split('\n');
    await display.xdo('windowfocus', '--sync', windows.at(-1)!);
    /** Ctrl+F and the words typed into the browser's find bar (a bar opened again has its old words selected). */
    const find = async (words: string) => {
      await display.xdo('key', 'ctrl+f');
      await page.waitForTimeout(300);
      await display.xdo('type', '--delay', '40', words);
    };
    const rowInView = (n: number) =>
      numbered(page, n)
        .evaluate((el) => {
          const view = el.closest('[data-testid="messages-list"]')!.getBoundingClientRect();
          const r = el.getBoundingClientRect();
          return r.top >= view.top && r.bottom <= view.bottom;
        }, null, { timeout: 1000 })
        .catch(() => false);
    await find('2960.');
    await expect.poll(() => rowInView(2960), { timeout: 10000 }).toBe(true);
    // its box is drawn as any other, without the words kept for the find beside its rows
    expect(await numbered(page, 2960).evaluate((el) => !!el.parentElement!.querySelector('[data-findable]'))).toBe(false);
    expect(await spoken('№2960.')).toBe(1);
    await page.screenshot({ path: path.join(artefacts, `find-${theme}-${width}.png`) });
    // and it stays there, drawn: nothing of the list's own placing pulls the view back, no idle stretch empties it
    await page.waitForTimeout(1500);
    expect(await rowInView(2960)).toBe(true);

    // closing the bar leaves the found words selected: in the row's own text, in view, and what shows at their place
    await display.xdo('key', 'Escape');
    await expect.poll(() => page.evaluate(() => window.getSelection()?.toString())).toBe('2960.');
    const found = await page.evaluate(() => {
      const range = window.getSelection()!.getRangeAt(0);
      const r = range.getBoundingClientRect();
      const view = document.querySelector('[data-testid="messages-list"]')!.getBoundingClientRect();
      const text = (n: Node | null | undefined) => (n instanceof Element ? n : n?.parentElement)?.closest('[data-testid="message-text"]');
      const atPlace = text(document.elementFromPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
      return {
        inText: !!text(range.startContainer) && text(range.startContainer) === atPlace,
        row: atPlace?.closest<HTMLElement>('[data-message-id]')?.textContent?.includes('№2960.') ?? false,
        inView: r.height > 0 && r.top >= view.top && r.bottom <= view.bottom,
      };
    });
    expect(found).toEqual({ inText: true, row: true, inView: true });

    // a find of a message far above, once its box is emptied, takes the view there; the box found
    // before is let go and emptied in its turn
    await expect.poll(() => numbered(page, 2865).count(), { timeout: 15000 }).toBe(0);
    await find('2865.');
    await expect.poll(() => rowInView(2865), { timeout: 10000 }).toBe(true);
    await expect.poll(() => numbered(page, 2960).count(), { timeout: 15000 }).toBe(0);
    expect(await rowInView(2865)).toBe(true);
    await display.xdo('key', 'Escape');

    // a message whose row is drawn but stands one and a half to two views away, out of sight: the find
    // takes the view there too (the engine marks the match in the drawn row itself)
    /** the number of a drawn row that far above or below the view, once the boxes about the view are drawn */
    const drawnAway = () =>
      list(page).evaluate((el, where) => {
        const view = el.getBoundingClientRect();
        for (const row of el.querySelectorAll<HTMLElement>('[data-message-id]')) {
          const n = /№(\d+)\./.exec(row.textContent ?? '')?.[1];
          if (!n || n === '2900' || row.querySelector('[data-testid="message-reply"]')) continue;
          const r = row.getBoundingClientRect();
          const away = where === 'above' ? view.top - r.bottom : r.top - view.bottom;
          if (away >= 1.5 * view.height && away <= 2 * view.height) return Number(n);
        }
        return null;
      }, side);
    await expect.poll(drawnAway, { timeout: 10000 }).not.toBeNull();
    const away = (await drawnAway())!;
    expect(await rowInView(away)).toBe(false);
    await find(`${away}.`);
    await expect.poll(() => rowInView(away), { timeout: 10000 }).toBe(true);
    await page.screenshot({ path: path.join(artefacts, `find-drawn-${theme}-${width}.png`) });
    await display.xdo('key', 'Escape');
    await expect.poll(() => page.evaluate(() => window.getSelection()?.toString())).toBe(`${away}.`);
    // the list went where the find took it and stays there: no place it held pulls the view back
    await page.waitForTimeout(1000);
    expect(await rowInView(away)).toBe(true);
    expect(ivan.errors).toEqual([]);
    await ivan.close();
  });
});

describe('the scrollbar', () => {
  it('pressed and dragged to the top of the window shows the oldest loaded messages; released, it lets go', async () => {
    const ivan = await openChat(IVAN, longChatId);
    await numbered(ivan.page, 2999).waitFor();
    const scrollable = await list(ivan.page).evaluate((el) => el.scrollHeight - el.clientHeight);
    const bar = (await ivan.page.getByTestId('messages-scrollbar').boundingBox())!;
    await ivan.page.mouse.move(bar.x + bar.width / 2, bar.y + bar.height - 10);
    await ivan.page.mouse.down();
    await ivan.page.mouse.move(bar.x - 200, 0, { steps: 5 });
    await ivan.page.mouse.up();
    // at least the top of what was loaded when the drag began (an older page may come in meanwhile,
    // and then the row that was on top gets its neighbour and may lose a few pixels)
    const released = await scrollTopOf(ivan.page);
    expect(-released).toBeGreaterThanOrEqual(scrollable - 20);
    // the thumb follows: at the top of its track
    const scrollbar = ivan.page.getByTestId('messages-scrollbar');
    expect(await scrollbar.getAttribute('data-position')).toBe('100');
    const thumb = (await scrollbar.locator('div').boundingBox())!;
    expect(thumb.height).toBeGreaterThan(0);
    expect(thumb.y - bar.y).toBeLessThan(1);
    await ivan.page.mouse.move(bar.x - 200, bar.y + bar.height - 10, { steps: 5 });
    // a drag still held would follow the pointer all the way down; an older page arriving at the
    // top may reshape the row there by a few pixels
    expect(Math.abs((await scrollTopOf(ivan.page)) - released)).toBeLessThan(20);
    await ivan.close();
  });
});

describe('read marks', () => {
  it('the chat is subscribed while its newest end is in view, and reading the newest message is told again on coming back', async () => {
    const ivan = await openChat(IVAN, longChatId);
    await numbered(ivan.page, 2999).waitFor();
    const newest = Number(await list(ivan.page).locator('[data-message-id]').last().getAttribute('data-message-id'));
    const listeners = () => ivan.sent.filter((f) => f.event === 'ChatListenersUpdated').map((f) => f.data);
    await expect.poll(listeners).toEqual([{ sub: longChatId }]);
    // the mark leaves in the same turn, but the driver may tell of its frame a little later
    await expect.poll(() => ivan.reads.map((r) => r.message_id)).toEqual([newest]);

    const box = (await list(ivan.page).boundingBox())!;
    await ivan.page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    for (let i = 0; i < 20 && (await inView(ivan.page, '[data-testid="messages-bottom"]')); i++) await ivan.page.mouse.wheel(0, -120);
    await expect.poll(listeners).toEqual([{ sub: longChatId }, { unsub: longChatId }]);
    // the down button shows, with no number when nothing is unread
    await ivan.page.getByTestId('messages-down').waitFor();
    expect(await list(ivan.page).getByTestId('counter').count()).toBe(0);

    await goToNewest(ivan.page);
    await expect.poll(listeners).toEqual([{ sub: longChatId }, { unsub: longChatId }, { sub: longChatId }]);
    await expect.poll(() => ivan.reads.map((r) => r.message_id)).toEqual([newest, newest]);
    expect(ivan.errors).toEqual([]);
    await ivan.close();
  });

  it('hovering an unread message sends one "MessageRead" and the author sees the double tick', async () => {
    const maria = await openChat(MARIA, longChatId);
    await numbered(maria.page, 2999).waitFor();
    const newest = await mariaWrites(45);
    const mariaRow = list(maria.page).locator(`[data-message-id="${newest}"]`);
    await expect.poll(() => mariaRow.locator('[data-tick]').getAttribute('data-tick')).toBe('sent');

    // Иван opens the chat at the first unread message and goes down to the newest, far from its line
    const ivan = await openChat(IVAN, longChatId);
    await list(ivan.page).locator('[data-first-unread-marker]').waitFor();
    await expect.poll(() => ivan.reads.length).toBe(1);
    const before = ivan.reads.length;
    await goToNewest(ivan.page);
    await list(ivan.page).locator(`[data-message-id="${newest}"]`).hover();
    await expect.poll(() => mariaRow.locator('[data-tick]').getAttribute('data-tick')).toBe('read');
    // the server's answer settles the count; the newest message, read now, is not sent again
    await expect.poll(() => ivan.page.getByTestId('messages-down').count()).toBe(0);
    await ivan.page.evaluate(() => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0))));
    expect(ivan.reads.slice(before).map((r) => r.message_id)).toEqual([newest]);
    expect([...maria.errors, ...ivan.errors]).toEqual([]);
    await maria.close();
    await ivan.close();
  });
});

describe('jumping to a quoted message', () => {
  it('centres the quoted message; messages written after the jump appear at the newest end, not on the old page', async () => {
    const ivan = await openChat(IVAN, longChatId);
    await numbered(ivan.page, 2999).waitFor();
    await list(ivan.page).getByTestId('message-reply').click();
    const quoted = numbered(ivan.page, 2900);
    await quoted.waitFor();
    // the list starts again at the quoted message's page, 4
    expect(ivan.pages.slice(0, 2)).toEqual([1, 4]);
    // what stands in the middle is the message's topmost element: its row, or the separator line above it
    // (where a day begins at it, which depends on the hour the demo data was made)
    const quotedId = await quoted.getAttribute('data-message-id');
    await expect.poll(async () => Math.abs(await topmostMiddle(ivan.page, quotedId!))).toBeLessThan(40);
    const row = await placeInView(ivan.page, `[data-message-id="${quotedId}"]`);
    expect(row.top >= 0 && row.bottom >= 0).toBe(true);

    // Мария answers and Иван writes from another device while the old stretch is shown
    const { data: fromMaria } = (await api().as(MARIA, 'send', { chat_id: longChatId, text: 'Новое от Марии после перехода' })) as { data: { id: number } };
    const { data: fromIvan } = (await api().as(IVAN, 'send', { chat_id: longChatId, text: 'Новое от Ивана после перехода' })) as { data: { id: number } };
    await frameTaken(ivan, 'MessageCreated', (d) => d.message.id === fromIvan.id);
    // where they did show, the pages asked for and the lists drawn tell how the list got there
    const how = `pages asked for: ${ivan.pages.join(', ')}; lists: ${await list(ivan.page).count()}; at ${ivan.page.url()}`;
    expect(await list(ivan.page).getByText(/после перехода/).count(), how).toBe(0);

    await goToNewest(ivan.page);
    // the newest three, newest first
    const newestRows = () => list(ivan.page).locator('[data-message-id]').evaluateAll((rows) => rows.slice(-3).reverse().map((r) => [r.getAttribute('data-message-id'), r.textContent]));
    await expect.poll(async () => (await newestRows())[0][0]).toBe(String(fromIvan.id));
    const [, second, third] = await newestRows();
    expect(second[0]).toBe(String(fromMaria.id));
    expect(third[1]).toContain('Возвращаясь к этому');
    expect(ivan.errors).toEqual([]);
    await ivan.close();
  });
});

describe('a jump whose message never shows', () => {
  it('leaves the list where it was, and the chat opens at its own starting page once reopened', async () => {
    // the lookup answers a wrong page: the quoted message, №2900, stands on page 4, not 2
    const { access_token } = await api().login(IVAN);
    const page4 = await fetch(`${base()}/api/v2/chats/${longChatId}/messages?page=4&per_page=30`, {
      headers: { authorization: `Bearer ${access_token}` },
    }).then((r) => r.json());
    const quoted = (page4.data as { id: number; text: string }[]).find((m) => m.text.startsWith('№2900.'))!;
    await api().fail({ method: 'GET', path: `/api/v2/chats/${longChatId}/message/*`, status: 200, body: { data: { ...quoted, in_page: 2 } } });

    const ivan = await openChat(IVAN, longChatId);
    await numbered(ivan.page, 2999).waitFor();
    await list(ivan.page).getByTestId('message-reply').click();
    await expect.poll(() => ivan.pages.slice(0, 2)).toEqual([1, 2]);
    await expect.poll(() => list(ivan.page).getAttribute('data-fetching')).toBeNull();
    expect(await list(ivan.page).locator(`[data-message-id="${quoted.id}"]`).count()).toBe(0);

    // another chat, then back, inside the same window
    const go = (to: string) =>
      ivan.page.evaluate((path) => {
        history.pushState({}, '', path);
        dispatchEvent(new PopStateEvent('popstate'));
      }, to);
    const other = await chatIdByName(base(), IVAN, 'Сергей Морозов');
    await go(`/chats/all/chat/${other}`);
    await expect.poll(() => new URL(ivan.page.url()).pathname).toBe(`/chats/all/chat/${other}`);
    await list(ivan.page).locator('[data-message-id]').first().waitFor();
    ivan.pages.length = 0;
    await go(`/chats/all/chat/${longChatId}`);
    await list(ivan.page).getByText('Возвращаясь к этому: всё сделано.').waitFor();
    // from the cache or fetched anew, never from the page of the failed jump
    expect(ivan.pages.filter((p) => p !== 1)).toEqual([]);
    await expect.poll(() => scrollTopOf(ivan.page)).toBe(0);
    expect(await list(ivan.page).locator('[data-active]').count()).toBe(0);
    expect(ivan.errors).toEqual([]);
    await api().clearFailures();
    await ivan.close();
  });
});

/** Drags files of these names and types over the list; `drop` then lets them go there. */
async function dragFiles(page: Page, files: Array<[string, string]>) {
  const prevented = await list(page).evaluate((el, all) => {
    const dt = new DataTransfer();
    for (const [name, type] of all) dt.items.add(new File(['x'], name, { type }));
    el.dispatchEvent(new DragEvent('dragenter', { dataTransfer: dt, bubbles: true, cancelable: true }));
    const over = new DragEvent('dragover', { dataTransfer: dt, bubbles: true, cancelable: true });
    el.dispatchEvent(over);
    (window as unknown as { dragged: DataTransfer }).dragged = dt;
    return over.defaultPrevented;
  }, files);
  return {
    prevented,
    drop: () =>
      list(page).evaluate((el) => {
        const drop = new DragEvent('drop', { dataTransfer: (window as unknown as { dragged: DataTransfer }).dragged, bubbles: true, cancelable: true });
        el.dispatchEvent(drop);
        return drop.defaultPrevented;
      }),
  };
}

describe('dropping files on the list', () => {
  it('opens the files-to-send dialog with the files sorted by kind; a file of no known type is left out', async () => {
    const ivan = await openChat(IVAN, longChatId);
    await numbered(ivan.page, 2999).waitFor();
    const dragged = await dragFiles(ivan.page, [
      ['схема.png', 'image/png'],
      ['отчёт.pdf', 'application/pdf'],
      ['заметки.txt', 'text/plain'],
      ['без типа', ''],
      ['песня.mp3', 'audio/mpeg'],
      ['ролик.mp4', 'video/mp4'],
      ['шрифт.woff2', 'font/woff2'],
    ]);
    // the page does not take the files itself, and the list shows it is a target
    expect(dragged.prevented).toBe(true);
    await expect.poll(() => list(ivan.page).evaluate((el) => getComputedStyle(el).outlineStyle)).toBe('dashed');
    expect(await dragged.drop()).toBe(true);

    const dialog = ivan.page.getByTestId('files-to-send');
    await dialog.waitFor();
    await expect.poll(() => list(ivan.page).evaluate((el) => getComputedStyle(el).outlineStyle)).toBe('none');
    const names = Object.fromEntries(
      await dialog
        .locator('section[data-kind]')
        .evaluateAll((sections) => sections.map((s) => [s.getAttribute('data-kind'), Array.from(s.querySelectorAll('[data-name]'), (item) => item.getAttribute('data-name'))])),
    );
    expect(names).toEqual({ image: ['схема.png'], audio: ['песня.mp3'], video: ['ролик.mp4'], document: ['отчёт.pdf', 'заметки.txt'] });
    await expect.poll(() => dialog.getByText('Отправить 5 файлов').count()).toBe(1);

    await dialog.getByRole('button', { name: 'Отмена' }).click();
    await expect.poll(() => dialog.count()).toBe(0);
    await ivan.close();
  });

  it('"Отправить" sends one message per kind, pictures first, and closes the dialog', async () => {
    const ivan = await openChat(IVAN, longChatId);
    await numbered(ivan.page, 2999).waitFor();
    const dragged = await dragFiles(ivan.page, [
      ['отчёт.pdf', 'application/pdf'],
      ['схема.png', 'image/png'],
    ]);
    await dragged.drop();
    const dialog = ivan.page.getByTestId('files-to-send');
    await dialog.getByRole('button', { name: 'Отправить' }).click();
    // two uploads, one after the other: on a busy machine that takes longer than a poll's first second
    await expect.poll(() => dialog.count(), { timeout: 15000 }).toBe(0);
    const rows = list(ivan.page).locator('[data-message-id]');
    const newest = async (k: number) => rows.nth((await rows.count()) - 1 - k);
    await expect.poll(async () => [await (await newest(0)).getByTestId('document-item').textContent(), await (await newest(1)).getByTestId('image-item').count()]).toEqual([
      expect.stringContaining('отчёт.pdf'),
      1,
    ]);
    expect(ivan.errors).toEqual([]);
    await ivan.close();
  });
});
