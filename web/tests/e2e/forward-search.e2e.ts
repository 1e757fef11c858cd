import { beforeEach, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { useBrowser } from './browser';
import { chatIdByName, openChat } from './chat';
import { press, reach, typeInto, typeKeys } from './person';

// Forwarding and search against the development backend: Иван (2) and Мария (3) share the group
// «Архив проекта «Маяк»»; each test writes the few messages it needs through the test surface.
const ANNA = 1;
const IVAN = 2;
const MARIA = 3;
const LONG_CHAT = 'Архив проекта «Маяк»';
const HIKE = 'Поход на Эльбрус 🏔';

const { browser, base, api } = useBrowser({ reset: true });
let longChatId: number;

beforeEach(async () => {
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

const row = (page: Page, text: string) => list(page).locator('[data-message-id]', { hasText: text });
const picker = (page: Page) => page.getByTestId('forward-picker');

describe('forwarding', () => {
  it('takes three marked messages, in their order, to the chat picked, whose members see them as forwarded', async () => {
    const texts = ['Маршрут: первый день', 'Маршрут: второй день', 'Маршрут: третий день'];
    for (const text of texts) await say(MARIA, longChatId, text);
    const hikeId = await chatIdByName(base(), ANNA, HIKE);

    const ivan = await openChat(browser(), base(), IVAN, longChatId);
    const { page } = ivan;
    await row(page, texts[2]).waitFor();

    // "Отмена" and Escape end the forward, and the menu opens the picker again after each
    for (const leave of [() => picker(page).getByRole('button', { name: 'Отмена' }).click(), () => page.keyboard.press('Escape')]) {
      await row(page, texts[0]).getByTestId('message-bubble').click({ button: 'right' });
      await page.getByRole('menuitem', { name: 'Переслать' }).click();
      await picker(page).getByText(HIKE).waitFor();
      await leave();
      await picker(page).waitFor({ state: 'detached' });
    }

    // marked in an order of their own: the forward keeps it
    await row(page, texts[0]).getByTestId('message-bubble').click({ button: 'right' });
    await page.getByRole('menuitem', { name: 'Выделить' }).click();
    await row(page, texts[1]).click();
    await row(page, texts[2]).click();
    await page.getByLabel('Выбранные сообщения').getByRole('button', { name: /Переслать/ }).click();

    await picker(page).getByRole('textbox').fill('Поход');
    await picker(page).getByText(HIKE).click();
    await picker(page).waitFor({ state: 'detached' });
    await page.waitForURL(`**/chats/all/chat/${hikeId}`);
    await page.getByTestId('send').click();

    const anna = await openChat(browser(), base(), ANNA, hikeId);
    const forwarded = list(anna.page).getByTestId('message-forward');
    await expect.poll(() => forwarded.count(), { timeout: 10000 }).toBe(3);
    // from the top of the list down, as they stand on the screen
    const shown = await forwarded.evaluateAll((els) =>
      els.map((el) => ({ top: el.getBoundingClientRect().top, text: el.textContent ?? '' })).sort((a, b) => a.top - b.top).map((e) => e.text),
    );
    expect(shown.map((t) => texts.findIndex((x) => t.includes(x)))).toEqual([0, 1, 2]);
    // the author as Анна knows her: she keeps Мария among her contacts as «Маша»
    for (const t of shown) expect(t).toContain('Переслано от Маша Кузнецова');
    // the forward was sent once, and the cancelled one never
    expect(await list(page).getByTestId('message-forward').count()).toBe(3);

    expect([...ivan.errors, ...anna.errors]).toEqual([]);
    await anna.close();
    await ivan.close();
  });
});

describe('search in a chat', () => {
  it('matches "(" literally, jumps to an older result and follows edits and deletions', async () => {
    // the target lies a page and more behind the newest messages
    const target = await say(MARIA, longChatId, 'Смета (черновик) готова');
    for (let n = 1; n <= 40; n++) await say(MARIA, longChatId, `Заполнитель ${n}.`);
    const recent = await say(MARIA, longChatId, 'Итоги (кратко)');
    // read: the chat opens at its newest message, far from the target
    await api().as(IVAN, 'read', { chat_id: longChatId });

    const ivan = await openChat(browser(), base(), IVAN, longChatId);
    const { page } = ivan;
    await page.setViewportSize({ width: 1440, height: 900 });
    await list(page).getByText('Итоги (кратко)').waitFor();
    expect(await offCentre(page, target)).toBeGreaterThan(300);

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

  it('"-" and other punctuation are looked for as typed; the chat and its draft stay whatever is typed', async () => {
    const hours = await say(MARIA, longChatId, 'Приём пн-пт, кто-то дежурит и в сб');
    const mail = await say(MARIA, longChatId, 'Пишите на e-mail: [a-z]+ (любой)');
    const ivan = await openChat(browser(), base(), IVAN, longChatId);
    const { page } = ivan;
    await page.setViewportSize({ width: 1440, height: 900 });
    const field = page.getByPlaceholder('Написать сообщение...');
    await typeInto(field, 'черновик: из-за погоды');
    await press(page.getByRole('button', { name: 'Поиск по чату' }));
    const input = panel(page).getByRole('textbox');
    // [typed, the results, the marks]
    const cases: [string, number[], string[]][] = [
      ['пн-пт', [hours], ['пн-пт']],
      ['кто-то', [hours], ['кто-то']],
      ['e-mail', [mail], ['e-mail']],
      ['[a-z]+', [mail], ['[a-z]+']],
      ['-', [mail, hours], ['-', '-', '-', '-']],
    ];
    for (const [typed, ids, marks] of cases) {
      await press(input);
      await page.keyboard.press('Control+A');
      await typeKeys(page, typed);
      await expect.poll(() => results(page).evaluateAll((rows) => rows.map((r) => Number(r.getAttribute('data-message-id'))))).toEqual(ids);
      expect(await panel(page).locator('mark').allTextContents()).toEqual(marks);
    }
    // beside the panel the chat keeps a usable width, and its search button its icon
    expect((await page.getByTestId('chat').boundingBox())!.width).toBeGreaterThanOrEqual(380);
    const icon = await page.getByRole('button', { name: 'Поиск по чату' }).locator('svg').boundingBox();
    expect(icon!.width).toBeGreaterThan(10);
    // the section never fell: the chat, its list and the draft are where they were
    expect(await page.getByText('Не удалось открыть раздел').count()).toBe(0);
    await reach(field);
    expect(await field.inputValue()).toBe('черновик: из-за погоды');
    expect(ivan.errors).toEqual([]);
    await ivan.close();
  });

  it('below 1400 px takes the chat\'s place and gives it back at the found message', async () => {
    const target = await say(MARIA, longChatId, 'Бюджет [версия 2] утверждён');
    for (let n = 1; n <= 35; n++) await say(MARIA, longChatId, `Строка ${n}.`);
    await api().as(IVAN, 'read', { chat_id: longChatId });

    const ivan = await openChat(browser(), base(), IVAN, longChatId);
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
