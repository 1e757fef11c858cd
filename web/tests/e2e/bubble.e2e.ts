import { afterAll, beforeAll, beforeEach, describe, expect, inject, it } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { launch } from './browser';
import { control } from './control';
import { chatIdByName, openChat as openChatIn, type OpenedChat } from './chat';

// Message bubbles and their menu against the development backend: Иван (2) and Мария (3) in the
// demo group «Поход на Эльбрус 🏔», where Анна (anna_smirnova) is a member too.
const IVAN = 2;
const MARIA = 3;
const HIKE = 'Поход на Эльбрус 🏔';

const base = () => inject('backendUrl');
const api = () => control(base());
let browser: Browser;
let hikeId: number;

beforeAll(async () => {
  browser = await launch();
});
afterAll(async () => {
  await browser?.close();
});
beforeEach(async () => {
  await api().reset();
  hikeId = await chatIdByName(base(), IVAN, HIKE);
});

const openChat = (user: number) => openChatIn(browser, base(), user, hikeId);
const list = (page: Page) => page.getByTestId('messages-list');
const row = (page: Page, id: number) => list(page).locator(`[data-message-id="${id}"]`);

async function say(user: number, text: string): Promise<number> {
  const { data } = (await api().as(user, 'send', { chat_id: hikeId, text })) as { data: { id: number } };
  return data.id;
}

/** The titles of the open message menu, in order. */
const menuTitles = (page: Page) => page.getByTestId('message-menu').getByRole('menuitem').allTextContents();

async function openMenu(page: Page, id: number, on?: string) {
  await (on ? row(page, id).locator(on).first() : row(page, id).getByTestId('message-bubble')).click({ button: 'right' });
  await page.getByTestId('message-menu').waitFor();
}

const done = async (...opened: OpenedChat[]) => {
  for (const o of opened) {
    expect(o.errors).toEqual([]);
    await o.close();
  }
};

describe('text', () => {
  it('markup shows literally, a link gets one card from the preview service without the token, a mention opens the profile', async () => {
    const markup = await say(MARIA, '<b>x</b> и <img src=x onerror=alert(1)>');
    const linked = await say(MARIA, 'Смотри https://example.com/page и спроси @anna_smirnova 🏔 потом');
    const ivan = await openChat(IVAN);
    const previewAsks: Record<string, string>[] = [];
    ivan.page.on('request', async (r) => {
      if (new URL(r.url()).pathname === '/api/v2/http/link-preview') previewAsks.push(await r.allHeaders());
    });
    let dialogs = 0;
    ivan.page.on('dialog', (d) => {
      dialogs += 1;
      void d.dismiss();
    });
    // the list was open before the listener: open the chat again so the bubble asks once more
    await ivan.page.reload();
    await row(ivan.page, linked).waitFor();

    const shown = row(ivan.page, markup).getByTestId('message-text');
    await expect.poll(() => shown.innerText()).toContain('<b>x</b> и <img src=x onerror=alert(1)>');
    expect(await shown.locator('b, img').count()).toBe(0);

    const card = row(ivan.page, linked).getByTestId('link-card');
    await row(ivan.page, linked).getByTestId('link-preview').waitFor();
    expect(await card.count()).toBe(1);
    expect(await card.innerText()).toContain('https://example.com/page');
    expect(await card.innerText()).toContain('Пример страницы');
    expect(previewAsks).toHaveLength(1);
    expect(Object.keys(previewAsks[0]).map((h) => h.toLowerCase())).not.toContain('authorization');
    // every piece of text once, the mention followed by a no-break space
    const text = await row(ivan.page, linked).getByTestId('message-text').innerText();
    expect(text.match(/Смотри/g)).toHaveLength(1);
    expect(text.match(/потом/g)).toHaveLength(1);
    expect(text).toContain('@anna_smirnova\u00A0');

    await row(ivan.page, linked).getByTestId('mention').click();
    const profile = ivan.page.getByTestId('private-profile');
    await expect.poll(() => profile.getByTestId('chat-name').textContent()).toMatch(/Смирнова/);
    expect(dialogs).toBe(0);
    await done(ivan);
  });

  it("another member's edit and delete show live", async () => {
    const ivan = await openChat(IVAN);
    const id = await say(MARIA, 'Выходим в шесть');
    await row(ivan.page, id).getByText('Выходим в шесть').waitFor();
    await api().as(MARIA, 'edit', { message_id: id, text: 'Выходим в семь' });
    await row(ivan.page, id).getByText('Выходим в семь').waitFor();
    await row(ivan.page, id).getByText('Изменено').waitFor();
    await api().as(MARIA, 'delete', { chat_id: hikeId, message_ids: [id] });
    await expect.poll(() => row(ivan.page, id).count()).toBe(0);
    await done(ivan);
  });
});

describe('the menu', () => {
  it("offers the viewer's own message every row and another's no edit or delete; delete asks and removes", async () => {
    const theirs = await say(MARIA, 'Кто берёт палатку?');
    await api().as(IVAN, 'read', { chat_id: hikeId, message_id: theirs });
    const mine = await say(IVAN, 'Я беру');
    await api().as(MARIA, 'read', { chat_id: hikeId, message_id: mine });
    const ivan = await openChat(IVAN);
    await row(ivan.page, mine).waitFor();

    await openMenu(ivan.page, theirs);
    expect(await menuTitles(ivan.page)).toEqual(['Ответить', 'Копировать текст', 'Переслать', 'Выделить', '1 просмотр']);
    // a right click while a menu is open only closes it
    await row(ivan.page, mine).getByTestId('message-bubble').click({ button: 'right' });
    await expect.poll(() => ivan.page.getByTestId('message-menu').count()).toBe(0);

    await openMenu(ivan.page, mine);
    const own = await menuTitles(ivan.page);
    expect(own.slice(0, 6)).toEqual(['Ответить', 'Изменить', 'Копировать текст', 'Переслать', 'Удалить', 'Выделить']);
    // Мария and whoever else of the group has read up to it
    expect(own.slice(6)).toEqual([expect.stringMatching(/^\d+ просмотра?$|^\d+ просмотров$/)]);
    await ivan.page.getByRole('menuitem', { name: 'Копировать текст' }).click();
    await ivan.page.getByRole('status').filter({ hasText: 'Текст скопирован в буфер' }).waitFor();

    await openMenu(ivan.page, mine);
    await ivan.page.getByRole('menuitem', { name: 'Удалить' }).click();
    await ivan.page.getByRole('button', { name: 'Удалить' }).click();
    await expect.poll(() => row(ivan.page, mine).count()).toBe(0);
    await done(ivan);
  });

  it('a right click on a picture offers "Скачать фото"; "Выделить" marks the message', async () => {
    const { data } = (await api().as(MARIA, 'send', { chat_id: hikeId, type: 'images' })) as { data: { id: number } };
    await api().as(IVAN, 'read', { chat_id: hikeId, message_id: data.id });
    const ivan = await openChat(IVAN);
    await row(ivan.page, data.id).getByTestId('image-item').waitFor();
    await openMenu(ivan.page, data.id, '[data-testid="image-item"]');
    expect(await menuTitles(ivan.page)).toEqual(['Ответить', 'Переслать', 'Выделить', 'Скачать фото', '1 просмотр']);
    await ivan.page.keyboard.press('Escape');
    await ivan.page.getByRole('menuitem', { name: 'Выделить' }).click();
    await expect.poll(() => row(ivan.page, data.id).locator('[data-active]').count()).toBe(1);
    await done(ivan);
  });
});
