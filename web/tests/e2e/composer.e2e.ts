import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, inject, it } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { FAKE_MEDIA, launch } from './browser';
import { control } from './control';
import { chatIdByName, openChat, type OpenedChat } from './chat';

// The composer between two people: Иван (2) writes to Анна (1) in their private chat, and
// Анна's window and the backend show what arrived.
const ANNA = 1;
const IVAN = 2;

const base = () => inject('backendUrl');
const api = () => control(base());
let browser: Browser;
let chatId: number;

beforeAll(async () => {
  browser = await launch(FAKE_MEDIA);
});
afterAll(async () => {
  await browser?.close();
});
beforeEach(async () => {
  await api().reset();
  chatId = await chatIdByName(base(), IVAN, 'Аня Смирнова');
});

type Sent = { id: number; text: string; type: string; author: { id: number }; is_edited?: boolean; reply_to_message?: { id: number } | null; files?: { name: string }[] };

/** The chat's newest messages as `user` gets them from the backend, oldest first. */
async function newest(user: number, count: number): Promise<Sent[]> {
  const { access_token } = await api().login(user);
  const r = await fetch(`${base()}/api/v2/chats/${chatId}/messages?page=1&per_page=30`, { headers: { authorization: `Bearer ${access_token}` } });
  const list = ((await r.json()) as { data: Sent[] }).data;
  return list.slice(0, count).reverse();
}

const field = (page: Page) => page.getByPlaceholder('Написать сообщение...');
const list = (page: Page) => page.getByTestId('messages-list');

/** Puts `text` into the composer as a paste would, and waits until the field holds it. */
async function write(page: Page, text: string) {
  await field(page).fill(text);
  await expect.poll(() => field(page).inputValue()).toBe(text);
}

const lone = /[\ud800-\udbff](?![\udc00-\udfff])|(?<![\ud800-\udbff])[\udc00-\udfff]/;

describe('texts', () => {
  let ivan: OpenedChat;
  let anna: OpenedChat;
  beforeEach(async () => {
    ivan = await openChat(browser, base(), IVAN, chatId);
    anna = await openChat(browser, base(), ANNA, chatId);
  });
  afterEach(async () => {
    await ivan.close();
    await anna.close();
  });

  it('a 10,000-unit text arrives as three messages in order, no emoji cut in two', async () => {
    // an emoji across the first boundary: the first piece must end before it
    const text = 'а'.repeat(4095) + '😀' + 'б'.repeat(4000) + 'в'.repeat(10000 - 4097 - 4000);
    expect(text.length).toBe(10000);
    await write(ivan.page, text);
    await field(ivan.page).press('Enter');
    await expect.poll(() => field(ivan.page).inputValue()).toBe('');
    await expect.poll(async () => (await newest(ANNA, 3)).filter((m) => m.author.id === IVAN && m.type === 'text').length, { timeout: 15000 }).toBe(3);
    const got = await newest(ANNA, 3);
    expect(got.map((m) => m.text.length)).toEqual([4095, 4096, 1809]);
    expect(got.map((m) => m.text).join('')).toBe(text);
    expect(got.some((m) => lone.test(m.text))).toBe(false);
    // and Анна's window shows the last piece live
    await list(anna.page).locator('[data-message-id]', { hasText: 'в'.repeat(50) }).first().waitFor();
    expect(ivan.errors).toEqual([]);
  });

  it('Enter with nothing written sends nothing; Shift+Enter breaks the line; typing is told to the other side', async () => {
    await field(ivan.page).click();
    await field(ivan.page).press('Enter');
    await field(ivan.page).press('Shift+Enter');
    expect(await field(ivan.page).inputValue()).toBe('');
    await field(ivan.page).pressSequentially('Раз');
    await field(ivan.page).press('Shift+Enter');
    await field(ivan.page).pressSequentially('два');
    expect(await field(ivan.page).inputValue()).toBe('Раз\nдва');
    expect(ivan.sent.filter((f) => f.event === 'Typing').length).toBeGreaterThanOrEqual(1);
    await field(ivan.page).press('Enter');
    await expect.poll(async () => (await newest(ANNA, 1))[0]?.text).toBe('Раз\nдва');
    // the empty presses sent nothing before it
    const before = (await newest(ANNA, 2))[0];
    expect(before.text).not.toBe('');
  });
});
