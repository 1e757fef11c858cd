import { afterAll, beforeAll, beforeEach, describe, expect, inject, it } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { launch, newPage } from './browser';
import { control, tokensScript } from './control';

// The message list against the development backend: Анна (1) and Иван (2) in the demo group
// «Архив проекта «Маяк»» of 3,000 messages, 45 of them unread for Анна; its newest message, by Иван,
// answers message №2900, which stands on page 4.
const ANNA = 1;
const IVAN = 2;
const LONG_CHAT = 'Архив проекта «Маяк»';

const base = () => inject('backendUrl');
const api = () => control(base());
let browser: Browser;
let longChatId: number;

beforeAll(async () => {
  browser = await launch();
});
afterAll(async () => {
  await browser?.close();
});
beforeEach(async () => {
  await api().reset();
  const { chats } = (await fetch(`${base()}/test/chats?user=${ANNA}`).then((r) => r.json())) as { chats: { id: number; name: string }[] };
  longChatId = chats.find((c) => c.name === LONG_CHAT)!.id;
});

// Until the chats page frames the chat, its placeholder pages get the height of the window here.
const STAND_IN_LAYOUT = `addEventListener('DOMContentLoaded', () => document.head.appendChild(Object.assign(document.createElement('style'), {
  textContent: 'section[data-page] { display: flex; flex-direction: column; flex: 1; min-height: 0 } section[data-page] > h1, section[data-page] > p { flex: none }',
})))`;

type Opened = {
  page: Page;
  close: () => Promise<void>;
  /** page numbers of the chat's message requests, in order */
  pages: number[];
  /** "MessageRead" frames the page sent */
  reads: { chat_id: number; message_id: number }[];
  errors: string[];
};

/** Signs `user` in and opens the chat at its route, as the chats page does. */
async function openChat(user: number, chatId: number): Promise<Opened> {
  const tokens = await api().login(user);
  const { page, context } = await newPage(browser);
  const pages: number[] = [];
  const reads: Opened['reads'] = [];
  const errors: string[] = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('request', (r) => {
    const url = new URL(r.url());
    if (url.pathname === `/api/v2/chats/${chatId}/messages` && !url.searchParams.has('text')) pages.push(Number(url.searchParams.get('page')));
  });
  page.on('websocket', (ws) =>
    ws.on('framesent', ({ payload }) => {
      const frame = JSON.parse(String(payload));
      if (frame.event === 'MessageRead') reads.push(frame.data);
    }),
  );
  await page.addInitScript(STAND_IN_LAYOUT);
  await page.goto(base() + '/health');
  await page.evaluate(tokensScript(tokens));
  await page.goto(`${base()}/chats/all/chat/${chatId}`);
  await page.getByTestId('messages-list').waitFor();
  return { page, pages, reads, errors, close: () => context.close() };
}

const list = (page: Page) => page.getByTestId('messages-list');
/** The row of the message whose text starts with "№n." */
const numbered = (page: Page, n: number) => list(page).locator('[data-message-id]', { hasText: `№${n}.` });

/** Where an element stands inside the list's view, in px from the view's top and bottom. */
async function placeInView(page: Page, selector: string) {
  return page.evaluate((sel) => {
    const root = document.querySelector('[data-testid="messages-list"]')!.getBoundingClientRect();
    const el = document.querySelector(sel)!.getBoundingClientRect();
    return { top: el.top - root.top, bottom: root.bottom - el.bottom, middle: (el.top + el.bottom) / 2 - (root.top + root.bottom) / 2 };
  }, selector);
}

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
