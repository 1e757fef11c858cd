import { afterAll, beforeAll, beforeEach, describe, expect, inject, it } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { launch } from './browser';
import { control } from './control';
import { chatIdByName, openChat } from './chat';

// Forwarding and search against the development backend: Иван (2) and Мария (3) share the group
// «Архив проекта «Маяк»»; each test writes the few messages it needs through the test surface.
const IVAN = 2;
const MARIA = 3;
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
  longChatId = await chatIdByName(base(), IVAN, LONG_CHAT);
});

async function say(user: number, chatId: number, text: string): Promise<number> {
  const { data } = (await api().as(user, 'send', { chat_id: chatId, text })) as { data: { id: number } };
  return data.id;
}

const list = (page: Page) => page.getByTestId('messages-list');
const panel = (page: Page) => page.getByTestId('search-messages');
const results = (page: Page) => panel(page).getByTestId('search-result');

/** Where the row of a message stands in the list's view: its middle's distance from the view's middle. */
const offCentre = (page: Page, id: number) =>
  page.evaluate((messageId) => {
    const root = document.querySelector('[data-testid="messages-list"]')!.getBoundingClientRect();
    const row = document.querySelector(`[data-testid="messages-list"] [data-message-id="${messageId}"]`)?.getBoundingClientRect();
    return row ? Math.abs((row.top + row.bottom) / 2 - (root.top + root.bottom) / 2) : Infinity;
  }, id);

describe('search in a chat', () => {
  it('matches "(" literally, jumps to an older result and follows edits and deletions', async () => {
    // the target lies a page and more behind the newest messages
    const target = await say(MARIA, longChatId, 'Смета (черновик) готова');
    for (let n = 1; n <= 40; n++) await say(MARIA, longChatId, `Заполнитель ${n}.`);
    const recent = await say(MARIA, longChatId, 'Итоги (кратко)');

    const ivan = await openChat(browser, base(), IVAN, longChatId);
    const { page } = ivan;
    await page.setViewportSize({ width: 1440, height: 900 });
    await list(page).getByText('Итоги (кратко)').waitFor();
    expect(await offCentre(page, target)).toBeGreaterThan(200);

    await page.getByRole('button', { name: 'Поиск по чату' }).click();
    await panel(page).getByRole('textbox').fill('(');
    await expect.poll(() => results(page).evaluateAll((rows) => rows.map((r) => r.getAttribute('data-message-id')))).toEqual([
      String(recent),
      String(target),
    ]);
    // every mark is the typed character itself, nothing around it
    expect(await panel(page).locator('mark').allTextContents()).toEqual(['(', '(']);
    expect(await results(page).nth(1).textContent()).toContain('Смета (черновик) готова');

    await results(page).nth(1).click();
    const row = list(page).locator(`[data-message-id="${target}"]`);
    await row.waitFor();
    await expect.poll(() => offCentre(page, target)).toBeLessThan(60);
    await expect.poll(() => row.locator('[data-active]').count()).toBe(1);
    // from 1400 px up the panel stays beside the chat
    expect(await panel(page).isVisible()).toBe(true);
    expect(await page.getByTestId('chat').isVisible()).toBe(true);

    await api().as(MARIA, 'edit', { message_id: target, text: 'Смета (итог) готова' });
    await expect.poll(() => results(page).nth(1).textContent()).toContain('Смета (итог) готова');
    await api().as(MARIA, 'delete', { chat_id: longChatId, message_ids: [recent] });
    await expect.poll(() => results(page).count()).toBe(1);
    expect(await panel(page).locator('mark').allTextContents()).toEqual(['(']);

    expect(ivan.errors).toEqual([]);
    await ivan.close();
  });

  it('below 1400 px takes the chat\'s place and gives it back at the found message', async () => {
    const target = await say(MARIA, longChatId, 'Бюджет [версия 2] утверждён');
    for (let n = 1; n <= 35; n++) await say(MARIA, longChatId, `Строка ${n}.`);

    const ivan = await openChat(browser, base(), IVAN, longChatId);
    const { page } = ivan;
    await list(page).getByText('Строка 35.').waitFor();
    await page.getByRole('button', { name: 'Поиск по чату' }).click();
    expect(await page.getByTestId('chat').isVisible()).toBe(false);
    await panel(page).getByRole('textbox').fill('[');
    await expect.poll(() => results(page).count()).toBe(1);
    await results(page).first().click();

    await panel(page).waitFor({ state: 'detached' });
    await expect.poll(() => offCentre(page, target)).toBeLessThan(60);

    // a text that no message holds
    await page.getByRole('button', { name: 'Поиск по чату' }).click();
    await panel(page).getByRole('textbox').fill('*нет такого*');
    await panel(page).getByText('Сообщений не найдено').waitFor();
    expect(ivan.errors).toEqual([]);
    await ivan.close();
  });
});
