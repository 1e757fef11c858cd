import { beforeEach, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { useBrowser } from './browser';
import { chatIdByName, openChat as openChatIn, type OpenedChat } from './chat';

// Message bubbles and their menu against the development backend: Иван (2) and Мария (3) in the
// demo group «Поход на Эльбрус 🏔», where Анна (anna_smirnova) is a member too.
const IVAN = 2;
const MARIA = 3;
const HIKE = 'Поход на Эльбрус 🏔';

const { browser, base, api } = useBrowser({ reset: true });
let hikeId: number;

beforeEach(async () => {
  hikeId = await chatIdByName(base(), IVAN, HIKE);
});

const openChat = (user: number) => openChatIn(browser(), base(), user, hikeId);
const list = (page: Page) => page.getByTestId('messages-list');
const row = (page: Page, id: number) => list(page).locator(`[data-message-id="${id}"]`);

async function say(user: number, text: string): Promise<number> {
  const { data } = (await api().as(user, 'send', { chat_id: hikeId, text })) as { data: { id: number } };
  return data.id;
}

/** The colour of the page's pixel at (x, y), as drawn. */
async function pixel(page: Page, x: number, y: number): Promise<number[]> {
  const png = (await page.screenshot({ clip: { x, y, width: 1, height: 1 } })).toString('base64');
  return page.evaluate(async (src) => {
    const image = new Image();
    image.src = `data:image/png;base64,${src}`;
    await image.decode();
    const canvas = new OffscreenCanvas(1, 1).getContext('2d')!;
    canvas.drawImage(image, 0, 0);
    return [...canvas.getImageData(0, 0, 1, 1).data.slice(0, 3)];
  }, png);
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
    let documents = 0;
    ivan.page.on('request', async (r) => {
      if (new URL(r.url()).pathname !== '/api/v2/http/link-preview') return;
      const of = documents;
      const headers = await r.allHeaders();
      if (of === documents) previewAsks.push(headers);
    });
    let dialogs = 0;
    ivan.page.on('dialog', (d) => {
      dialogs += 1;
      void d.dismiss();
    });
    // the list was open before the listener: open the chat again so the bubble asks once more,
    // counting only what the new document asks (the first one may still ask while it goes)
    ivan.page.on('framenavigated', (frame) => {
      if (frame !== ivan.page.mainFrame()) return;
      documents += 1;
      previewAsks.length = 0;
    });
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

    // the card opens its link in a new tab that has no hold on this page
    const [tab] = await Promise.all([ivan.page.context().waitForEvent('page'), card.click()]);
    expect(await tab.evaluate(() => window.opener)).toBeNull();
    expect(tab.url()).toMatch(/^(https:\/\/example\.com\/page|about:blank|chrome-error:)/);
    await tab.close();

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
    // in a group the author's name stands above the first message of a block and opens the profile
    await row(ivan.page, id).getByTestId('message-author').click();
    await expect.poll(() => ivan.page.getByTestId('private-profile').getByTestId('chat-name').textContent()).toMatch(/Кузнецова/);
    await ivan.page.keyboard.press('Escape');
    await api().as(MARIA, 'edit', { message_id: id, text: 'Выходим в семь' });
    await row(ivan.page, id).getByText('Выходим в семь').waitFor();
    await row(ivan.page, id).getByText('Изменено').waitFor();
    await api().as(MARIA, 'delete', { chat_id: hikeId, message_ids: [id] });
    await expect.poll(() => row(ivan.page, id).count()).toBe(0);
    await done(ivan);
  });
});

describe('a block of one author', () => {
  it("shows the avatar by the newest message only, and the others keep its place", async () => {
    const ids = [await say(MARIA, 'раз'), await say(MARIA, 'два'), await say(MARIA, 'три')];
    const ivan = await openChat(IVAN);
    await row(ivan.page, ids[2]).getByTestId('avatar').waitFor();
    const avatars = await Promise.all(ids.map((id) => row(ivan.page, id).getByTestId('avatar').count()));
    expect(avatars).toEqual([0, 0, 1]);
    const authors = await Promise.all(ids.map((id) => row(ivan.page, id).getByTestId('message-author').count()));
    expect(authors[1] + authors[2]).toBe(0);
    // one column of texts, and a one-line bubble without its avatar is as tall as the one beside it
    const texts = await Promise.all(ids.map(async (id) => (await row(ivan.page, id).getByTestId('message-text').boundingBox())!));
    expect(new Set(texts.map((t) => t.x)).size).toBe(1);
    const rows = await Promise.all(ids.slice(1).map(async (id) => (await row(ivan.page, id).boundingBox())!.height));
    expect(rows[0]).toBe(rows[1]);
    // the picture, once shown, is round: the corner of its square shows the list behind it
    const avatar = row(ivan.page, ids[2]).getByTestId('avatar');
    await expect
      .poll(() =>
        avatar.evaluate((el) => {
          const img = el.querySelector('img');
          return img ? img.complete && img.naturalWidth > 0 && !img.className.includes('pending') : el.getAttribute('role') === 'img';
        }),
      )
      .toBe(true);
    await avatar.scrollIntoViewIfNeeded();
    const box = (await avatar.boundingBox())!;
    const [x, y] = [Math.round(box.x), Math.round(box.y)];
    const [corner, behind] = [await pixel(ivan.page, x + 1, y + 1), await pixel(ivan.page, x + 1, y - 4)];
    expect(corner.map((c, i) => Math.abs(c - behind[i])).every((d) => d <= 8)).toBe(true);
    await done(ivan);
  });

  it('a message alone in its block: the name right above the bubble, the avatar beside both at the bottom, wide and narrow', async () => {
    await say(IVAN, 'Кто со мной?');
    const id = await say(MARIA, 'Я');
    const ivan = await openChat(IVAN);
    const box = async (testId: string) => (await row(ivan.page, id).getByTestId(testId).first().boundingBox())!;
    for (const [width, avatarSize] of [
      [1024, 52],
      [500, 40],
    ]) {
      await ivan.page.setViewportSize({ width, height: 720 });
      await expect.poll(async () => (await box('avatar')).width).toBe(avatarSize);
      const [author, text, avatar, whole] = [await box('message-author'), await box('message-text'), await box('avatar'), await box('message-bubble')];
      expect(text.y - (author.y + author.height)).toBeCloseTo(2, 0);
      expect(avatar.y + avatar.height).toBeCloseTo(text.y + text.height, 0);
      expect(text.x - (avatar.x + avatar.width)).toBeCloseTo(12, 0);
      expect(author.x).toBeCloseTo(text.x, 0);
      expect(whole.height).toBeCloseTo(Math.max(avatarSize, author.height + 2 + text.height), 0);
    }
    await done(ivan);
  });
});

describe('a failed send', () => {
  it('shows "Отправить снова" and "Удалить": the one sends the same text in the same row, the other removes it', async () => {
    const ivan = await openChat(IVAN);
    const field = ivan.page.getByPlaceholder('Написать сообщение...');
    const failedRow = (text: string) => list(ivan.page).locator('[data-message-id]', { hasText: text });
    for (const text of ['Беру горелку', 'Беру котелок']) {
      await api().fail({ method: 'POST', path: `/api/v2/chats/${hikeId}/messages`, status: 500 });
      await field.fill(text);
      await field.press('Enter');
      await failedRow(text).getByTestId('failed-send').waitFor();
      await expect.poll(() => failedRow(text).locator('[data-tick]').getAttribute('data-tick')).toBe('error');
    }

    await failedRow('Беру горелку').getByRole('button', { name: 'Отправить снова' }).click();
    await expect.poll(() => failedRow('Беру горелку').locator('[data-tick]').getAttribute('data-tick')).toBe('sent');
    expect(await failedRow('Беру горелку').getByTestId('failed-send').count()).toBe(0);
    // Мария gets it once
    const maria = await openChat(MARIA);
    await list(maria.page).getByText('Беру горелку').waitFor();
    expect(await list(maria.page).getByText('Беру горелку').count()).toBe(1);

    await failedRow('Беру котелок').getByRole('button', { name: 'Удалить' }).click();
    await expect.poll(() => failedRow('Беру котелок').count()).toBe(0);
    // nothing of it reached the server, and a reload does not bring it back
    await ivan.page.reload();
    await failedRow('Беру горелку').waitFor();
    await expect.poll(() => failedRow('Беру котелок').count()).toBe(0);
    expect(await list(maria.page).getByText('Беру котелок').count()).toBe(0);
    await done(ivan, maria);
  });
});

describe('the menu', () => {
  it("offers the viewer's own message every row and another's no edit or delete; delete asks and removes", async () => {
    const theirs = await say(MARIA, 'Кто берёт палатку?');
    await api().as(IVAN, 'read', { chat_id: hikeId, message_id: theirs });
    const mine = await say(IVAN, 'Я беру');
    await api().as(MARIA, 'read', { chat_id: hikeId, message_id: mine });
    const ivan = await openChat(IVAN);
    await ivan.page.context().grantPermissions(['clipboard-read', 'clipboard-write'], { origin: base() });
    await row(ivan.page, mine).waitFor();

    await openMenu(ivan.page, theirs);
    expect(await menuTitles(ivan.page)).toEqual(['Ответить', 'Копировать текст', 'Переслать', 'Выделить', '1 просмотр']);
    // a right click while a menu is open only closes it
    await row(ivan.page, mine).getByTestId('message-bubble').click({ button: 'right' });
    await expect.poll(() => ivan.page.getByTestId('message-menu').count()).toBe(0);

    await openMenu(ivan.page, mine);
    const own = await menuTitles(ivan.page);
    // pointing at the read count lists who read it
    await ivan.page.getByTestId('message-menu').getByRole('menuitem').last().hover();
    await expect.poll(() => ivan.page.getByTestId('message-readers').innerText()).toContain('Кузнецова');
    expect(own.slice(0, 6)).toEqual(['Ответить', 'Изменить', 'Копировать текст', 'Переслать', 'Удалить', 'Выделить']);
    // Мария and whoever else of the group has read up to it
    expect(own.slice(6)).toEqual([expect.stringMatching(/^\d+ просмотра?$|^\d+ просмотров$/)]);
    await ivan.page.getByRole('menuitem', { name: 'Копировать текст' }).click();
    await ivan.page.getByRole('status').filter({ hasText: 'Текст скопирован в буфер' }).waitFor();
    expect(await ivan.page.evaluate(() => navigator.clipboard.readText())).toBe('Я беру');

    // with a word of it selected the menu offers to copy just that
    // a double click on the last word, next to the time
    const word = await row(ivan.page, mine)
      .getByTestId('message-text')
      .evaluate((box) => {
        const walker = document.createTreeWalker(box, NodeFilter.SHOW_TEXT);
        for (let t = walker.nextNode() as Text | null; t; t = walker.nextNode() as Text | null) {
          const at = t.data.indexOf('беру');
          if (at < 0) continue;
          const range = document.createRange();
          range.setStart(t, at);
          range.setEnd(t, at + 4);
          const r = range.getBoundingClientRect();
          return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
        }
        throw new Error('no word');
      });
    await ivan.page.mouse.dblclick(word.x, word.y);
    expect(await ivan.page.evaluate(() => window.getSelection()?.toString())).toBe('беру');
    await openMenu(ivan.page, mine, 'text=Я беру');
    expect(await menuTitles(ivan.page)).toContain('Копировать выделенное');
    await ivan.page.getByRole('menuitem', { name: 'Копировать выделенное' }).click();
    await expect.poll(() => ivan.page.evaluate(() => navigator.clipboard.readText())).toBe('беру');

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
