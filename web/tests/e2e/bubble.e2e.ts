import { beforeEach, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { useBrowser } from './browser';
import { chatIdByName, openChat as openChatIn, type OpenedChat } from './chat';
import { press, typeInto, typeKeys, wheelTo } from './person';
import { landscapePng } from '../../../dev-backend/src/media';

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

/** The colours of the page's pixels at `points`, as drawn in one shot of the whole view; each must lie inside it. */
async function pixels(page: Page, points: Array<[x: number, y: number]>): Promise<number[][]> {
  const png = (await page.screenshot()).toString('base64');
  return page.evaluate(
    async ({ src, points }) => {
      const image = new Image();
      image.src = `data:image/png;base64,${src}`;
      await image.decode();
      const canvas = new OffscreenCanvas(image.width, image.height).getContext('2d')!;
      canvas.drawImage(image, 0, 0);
      return points.map(([x, y]) => {
        // outside the shot the canvas reads transparent black, which would match anything else outside it
        if (x < 0 || y < 0 || x >= image.width || y >= image.height) throw new Error(`${x},${y} is outside the ${image.width}x${image.height} view`);
        return [...canvas.getImageData(x, y, 1, 1).data.slice(0, 3)];
      });
    },
    { src: png, points },
  );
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
    // the chat opens at the first unread one, "раз": the person turns the wheel down to the newest
    await wheelTo(list(ivan.page), avatar, 120);
    await wheelTo(list(ivan.page), row(ivan.page, ids[2]).getByText('три'), 120);
    const box = (await avatar.boundingBox())!;
    const [x, y] = [Math.round(box.x), Math.round(box.y)];
    const [corner, behind] = await pixels(ivan.page, [[x + 1, y + 1], [x + 1, y - 4]]);
    expect(corner.map((c, i) => Math.abs(c - behind[i])).every((d) => d <= 8)).toBe(true);
    await done(ivan);
  });

  it('a message alone in its block: the name right above the bubble, the avatar beside both at the bottom, wide and narrow and wide again', async () => {
    await say(IVAN, 'Кто со мной?');
    const id = await say(MARIA, 'Я');
    const ivan = await openChat(IVAN);
    const box = async (testId: string) => (await row(ivan.page, id).getByTestId(testId).first().boundingBox())!;
    // the list takes its new width after the window's, once the panes beside it have followed
    for (const [width, avatarSize] of [
      [1024, 52],
      [500, 40],
      [1024, 52],
      [500, 40],
      [1024, 52],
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

const field = (page: Page) => page.getByPlaceholder('Написать сообщение...');
const rowWith = (page: Page, text: string) => list(page).locator('[data-message-id]', { hasText: text });
const tickOfRow = (r: ReturnType<Page['locator']>) => r.locator('[data-tick]').first().getAttribute('data-tick');
/** The next answer to a request of the group's messages. */
const messagesFetched = (page: Page) =>
  page.waitForResponse((r) => r.request().method() === 'GET' && new URL(r.url()).pathname === `/api/v2/chats/${hikeId}/messages`, { timeout: 20000 });

describe('files with words', () => {
  it('a caption typed in the files dialog shows under the picture for the sender and for another member, with its link, mention and emoji, the time at its end', async () => {
    const maria = await openChat(MARIA);
    const ivan = await openChat(IVAN);
    const chooser = ivan.page.waitForEvent('filechooser');
    await press(ivan.page.getByTestId('attach'));
    await (await chooser).setFiles([{ name: 'перевал.png', mimeType: 'image/png', buffer: landscapePng(1, 320, 240) }]);
    const dialog = ivan.page.getByTestId('files-to-send');
    await typeInto(dialog.getByLabel('Подпись'), 'Вид с перевала https://example.com/page спроси @anna_smirnova 🏔');
    await press(dialog.getByRole('button', { name: 'Отправить' }));
    for (const page of [ivan.page, maria.page]) {
      const r = rowWith(page, 'Вид с перевала');
      await r.getByTestId('message-images').waitFor();
      const caption = r.getByTestId('message-text');
      await expect.poll(() => caption.innerText()).toContain('Вид с перевала');
      expect(await caption.innerText()).toContain('🏔');
      expect(await r.getByTestId('link-card').count()).toBe(1);
      expect(await r.getByTestId('mention').innerText()).toBe('@anna_smirnova');
      // the words under the picture, the time once, at their end
      const [picture, words] = [(await r.getByTestId('message-images').boundingBox())!, (await caption.boundingBox())!];
      expect(words.y).toBeGreaterThanOrEqual(picture.y + picture.height);
      expect(await r.getByTestId('message-info').count()).toBe(1);
      expect(await caption.getByTestId('message-info').count()).toBe(1);
    }
    await done(ivan, maria);
  });

  it('a document, an audio and a voice sent with words show them too', async () => {
    const sent = [];
    for (const type of ['documents', 'audios', 'voices']) {
      const { data } = (await api().as(MARIA, 'send', { chat_id: hikeId, type, text: `слова к ${type}` })) as { data: { id: number } };
      sent.push([data.id, type] as const);
    }
    const ivan = await openChat(IVAN);
    for (const [id, type] of sent) {
      await expect.poll(() => row(ivan.page, id).getByTestId('message-text').textContent()).toContain(`слова к ${type}`);
      expect(await row(ivan.page, id).getByTestId('message-info').count()).toBe(1);
    }
    await done(ivan);
  });
});

describe('every kind shows its time', () => {
  it('pictures, a video, audio, a voice and documents, own and others, each with the time, and own ones with the tick', async () => {
    const mediaId = await chatIdByName(base(), IVAN, 'Музыка и видео');
    const ivan = await openChatIn(browser(), base(), IVAN, mediaId);
    const kinds = ['message-images', 'message-videos', 'message-audios', 'message-voice', 'message-documents'];
    await list(ivan.page).getByTestId('message-documents').first().waitFor();
    const seen: Record<string, { rows: number; timed: number; ticked: number }> = {};
    for (const kind of kinds) {
      const rows = list(ivan.page).locator('[data-message-id]', { has: ivan.page.getByTestId(kind) });
      const n = await rows.count();
      let timed = 0;
      let ticked = 0;
      for (let i = 0; i < n; i++) {
        const info = rows.nth(i).getByTestId('message-info');
        if ((await info.count()) === 1 && /^\d{1,2}:\d\d/.test((await info.textContent()) ?? '')) timed += 1;
        if (await rows.nth(i).locator('[data-tick]').count()) ticked += 1;
      }
      seen[kind] = { rows: n, timed, ticked };
    }
    // Иван's own: the video, «Гамма», the voice and one of the notes
    expect(seen).toEqual({
      'message-images': { rows: 1, timed: 1, ticked: 0 },
      'message-videos': { rows: 1, timed: 1, ticked: 1 },
      'message-audios': { rows: 3, timed: 3, ticked: 1 },
      'message-voice': { rows: 1, timed: 1, ticked: 1 },
      'message-documents': { rows: 2, timed: 2, ticked: 1 },
    });
    await done(ivan);
  });
});

describe('a lone picture', () => {
  it.each([
    ['the server gives its size', false],
    ['the server does not give its size', true],
  ])('keeps its box while its bytes are held back (%s): nothing around it moves, the time stays inside it', async (_, noSize) => {
    const { data } = (await api().as(MARIA, 'send', { chat_id: hikeId, type: 'images', no_size: noSize })) as {
      data: { id: number; files: { url: string }[] };
    };
    const below = await say(MARIA, 'а это под картинкой');
    await api().slow({ method: 'GET', path: data.files[0].url, ms: 60000 });
    const ivan = await openChat(IVAN);
    const picture = row(ivan.page, data.id).getByTestId('image-item');
    await picture.waitFor();
    await row(ivan.page, below).waitFor();
    const measure = async () => ({
      picture: (await picture.boundingBox())!,
      info: (await row(ivan.page, data.id).getByTestId('message-info').boundingBox())!,
      row: (await row(ivan.page, data.id).boundingBox())!,
      below: (await row(ivan.page, below).boundingBox())!,
    });
    // still without its bytes
    expect(await picture.locator('img').count()).toBe(0);
    const before = await measure();
    await api().letGo();
    await expect
      .poll(() => picture.locator('img').evaluate((i: HTMLImageElement) => i.complete && i.naturalWidth).catch(() => 0), { timeout: 15000 })
      .toBe(160);
    const after = await measure();
    expect(after).toEqual(before);
    const { picture: p, info } = after;
    expect(info.x).toBeGreaterThanOrEqual(p.x);
    expect(info.y).toBeGreaterThanOrEqual(p.y);
    expect(info.x + info.width).toBeLessThanOrEqual(p.x + p.width);
    expect(info.y + info.height).toBeLessThanOrEqual(p.y + p.height);
    // the server's 160 by 120 give the box its proportions at once; without them a fixed box of its own
    if (noSize) expect([p.width, p.height]).toEqual([260, 220]);
    else expect(p.width / p.height).toBeCloseTo(160 / 120, 1);
    await done(ivan);
  });
});

describe('a failed text', () => {
  it('comes back after a reload with "Отправить снова" and "Удалить", and sent again reaches the others once', async () => {
    const ivan = await openChat(IVAN);
    await api().fail({ method: 'POST', path: `/api/v2/chats/${hikeId}/messages`, status: 500 });
    await typeInto(field(ivan.page), 'Беру примус');
    await ivan.page.keyboard.press('Enter');
    await rowWith(ivan.page, 'Беру примус').getByTestId('failed-send').waitFor();
    // the page shows the restored cache, then fetches the chat's messages again: the failed text stays through it
    const fetched = messagesFetched(ivan.page);
    await ivan.page.reload();
    await fetched;
    const failed = rowWith(ivan.page, 'Беру примус');
    await failed.getByTestId('failed-send').waitFor();
    await ivan.page.waitForTimeout(300);
    expect(await failed.getByTestId('failed-send').count()).toBe(1);
    expect(await tickOfRow(failed)).toBe('error');
    expect(await failed.getByRole('button', { name: 'Удалить' }).count()).toBe(1);
    await press(failed.getByRole('button', { name: 'Отправить снова' }));
    await expect.poll(() => tickOfRow(failed)).toBe('sent');
    const maria = await openChat(MARIA);
    await rowWith(maria.page, 'Беру примус').waitFor();
    expect(await rowWith(maria.page, 'Беру примус').count()).toBe(1);
    // sent, it is no failed text any more: a reload shows it once, settled
    const again = messagesFetched(ivan.page);
    await ivan.page.reload();
    await again;
    await rowWith(ivan.page, 'Беру примус').waitFor();
    await ivan.page.waitForTimeout(300);
    expect(await rowWith(ivan.page, 'Беру примус').count()).toBe(1);
    expect(await rowWith(ivan.page, 'Беру примус').getByTestId('failed-send').count()).toBe(0);
    await done(ivan, maria);
  });

  it('a discarded one does not come back after a reload, and another viewer of the same browser never sees it', async () => {
    const ivan = await openChat(IVAN);
    await api().fail({ method: 'POST', path: `/api/v2/chats/${hikeId}/messages`, status: 500, count: 2 });
    for (const text of ['Беру карту', 'Беру компас']) {
      await typeInto(field(ivan.page), text);
      await ivan.page.keyboard.press('Enter');
      await rowWith(ivan.page, text).getByTestId('failed-send').waitFor();
    }
    await press(rowWith(ivan.page, 'Беру карту').getByRole('button', { name: 'Удалить' }));
    await expect.poll(() => rowWith(ivan.page, 'Беру карту').count()).toBe(0);
    const fetched = messagesFetched(ivan.page);
    await ivan.page.reload();
    await fetched;
    await rowWith(ivan.page, 'Беру компас').getByTestId('failed-send').waitFor();
    expect(await rowWith(ivan.page, 'Беру карту').count()).toBe(0);
    // Мария signs in in the same browser: Иван's unsent text is not hers
    const maria = await openChatIn(browser(), base(), MARIA, hikeId);
    await ivan.page.evaluate((stored) => localStorage.setItem('viewer_storage', stored), await maria.page.evaluate(() => localStorage.getItem('viewer_storage') ?? ''));
    const hers = messagesFetched(ivan.page);
    await ivan.page.reload();
    await hers;
    await ivan.page.waitForTimeout(300);
    expect(await rowWith(ivan.page, 'Беру компас').count()).toBe(0);
    await done(ivan, maria);
  });
});

describe('sending a text', () => {
  it('a link in it is previewed once: the row stays the same from the send to the confirmation', async () => {
    const ivan = await openChat(IVAN);
    let asks = 0;
    ivan.page.on('request', (r) => {
      if (new URL(r.url()).pathname === '/api/v2/http/link-preview') asks += 1;
    });
    // the confirmation comes only once the placeholder has asked for its preview
    await api().slow({ method: 'POST', path: `/api/v2/chats/${hikeId}/messages`, ms: 60000 });
    await typeInto(field(ivan.page), 'Маршрут тут https://example.com/page');
    await ivan.page.keyboard.press('Enter');
    const sent = rowWith(ivan.page, 'Маршрут тут');
    await sent.getByTestId('link-preview').waitFor();
    await sent.evaluate((el) => ((el as HTMLElement & { marked?: boolean }).marked = true));
    expect(await tickOfRow(sent)).toBe('sending');
    await api().letGo();
    await expect.poll(() => tickOfRow(sent)).toBe('sent');
    await ivan.page.waitForTimeout(500);
    expect(await sent.evaluate((el) => (el as HTMLElement & { marked?: boolean }).marked === true)).toBe(true);
    expect(asks).toBe(1);
    await done(ivan);
  });

  it('a text of blanks only is not sent', async () => {
    const ivan = await openChat(IVAN);
    let posts = 0;
    ivan.page.on('request', (r) => {
      if (r.method() === 'POST' && new URL(r.url()).pathname === `/api/v2/chats/${hikeId}/messages`) posts += 1;
    });
    await typeInto(field(ivan.page), '   ');
    await ivan.page.keyboard.press('Shift+Enter');
    await typeKeys(ivan.page, '  ');
    await ivan.page.keyboard.press('Enter');
    await typeInto(field(ivan.page), 'А теперь слова');
    await ivan.page.keyboard.press('Enter');
    await expect.poll(() => tickOfRow(rowWith(ivan.page, 'А теперь слова'))).toBe('sent');
    expect(posts).toBe(1);
    expect(await list(ivan.page).getByTestId('failed-send').count()).toBe(0);
    await done(ivan);
  });
});

describe('links', () => {
  it('only what a click opens is a card; a host that mixes scripts is shown as it really is', async () => {
    const plain = await say(MARIA, 'пиши на ivan@example.com или заходи на evil.com, @anna_smirnova');
    const mixed = await say(MARIA, 'вход https://ex\u0430mple.com/login');
    const ivan = await openChat(IVAN);
    await row(ivan.page, mixed).waitFor();
    expect(await row(ivan.page, plain).getByTestId('link-card').count()).toBe(0);
    await expect.poll(() => row(ivan.page, plain).getByTestId('message-text').innerText()).toContain('evil.com');
    const card = row(ivan.page, mixed).getByTestId('link-card');
    expect(await card.count()).toBe(1);
    expect(await card.innerText()).toContain('https://xn--exmple-4nf.com/login');
    await done(ivan);
  });
});
