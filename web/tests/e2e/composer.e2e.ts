import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import type { Page } from 'playwright-core';
import { FAKE_MEDIA, useBrowser } from './browser';
import { chatIdByName, openChat, type OpenedChat } from './chat';
import { press, reach, typeInto, wheelTo } from './person';

// The composer between two people: Иван (2) writes to Анна (1) in their private chat, and
// Анна's window and the backend show what arrived.
const ANNA = 1;
const IVAN = 2;

const { browser, base, api } = useBrowser({ args: FAKE_MEDIA, reset: true });
let chatId: number;

beforeEach(async () => {
  chatId = await chatIdByName(base(), IVAN, 'Аня Смирнова');
});

type Sent = { id: number; text: string; type: string; author: { id: number }; is_edited?: boolean; forwarded_from_message?: { id: number } | null; reply_to_message?: { id: number } | null; files?: { name: string }[] };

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

const media = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../../dev-backend/media');
// a 1×1 picture: the smallest one a browser draws
const PNG = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==', 'base64');
const picture = (name: string) => ({ name, mimeType: 'image/png', buffer: PNG });
const video = () => ({ name: 'клип.webm', mimeType: 'video/webm', buffer: fs.readFileSync(path.join(media, 'demo-video.webm')) });
/** A real MP3 with an ID3 tag in front: artist, title and the 1×1 picture as its cover. */
function taggedMp3(name: string) {
  const frame = (id: string, data: Buffer) => {
    const head = Buffer.alloc(10);
    head.write(id, 0, 'latin1');
    head.writeUInt32BE(data.length, 4);
    return Buffer.concat([head, data]);
  };
  const text = (t: string) => Buffer.concat([Buffer.from([0]), Buffer.from(t, 'latin1')]);
  const frames = Buffer.concat([
    frame('TPE1', text('Test Ensemble')),
    frame('TIT2', text('Scale')),
    frame('APIC', Buffer.concat([Buffer.from([0]), Buffer.from('image/png\0', 'latin1'), Buffer.from([3, 0]), PNG])),
  ]);
  const n = frames.length;
  const header = Buffer.from([0x49, 0x44, 0x33, 3, 0, 0, (n >> 21) & 127, (n >> 14) & 127, (n >> 7) & 127, n & 127]);
  return { name, mimeType: 'audio/mpeg', buffer: Buffer.concat([header, frames, fs.readFileSync(path.join(media, 'track-scale.mp3'))]) };
}
const document_ = (name: string) => ({ name, mimeType: 'application/pdf', buffer: Buffer.from('%PDF-1.4\n%%EOF\n') });

/** Picks files through the attach icon, as the system's file dialog would. */
async function attach(page: Page, files: { name: string; mimeType: string; buffer: Buffer }[]) {
  const chooser = page.waitForEvent('filechooser');
  await page.getByTestId('attach').click();
  await (await chooser).setFiles(files);
}

const dialog = (page: Page) => page.getByTestId('files-to-send');

const lone = /[\ud800-\udbff](?![\udc00-\udfff])|(?<![\ud800-\udbff])[\udc00-\udfff]/;

describe('texts', () => {
  let ivan: OpenedChat;
  let anna: OpenedChat;
  beforeEach(async () => {
    ivan = await openChat(browser(), base(), IVAN, chatId);
    anna = await openChat(browser(), base(), ANNA, chatId);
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

  it('an answer and an edit made through the message menu show as such for the other side', async () => {
    const { data: asked } = (await api().as(ANNA, 'send', { chat_id: chatId, text: 'Во сколько встреча?' })) as { data: { id: number } };
    const question = list(ivan.page).locator(`[data-message-id="${asked.id}"]`);
    await question.getByTestId('message-bubble').click({ button: 'right' });
    await ivan.page.getByRole('menuitem', { name: 'Ответить' }).click();
    await ivan.page.getByTestId('composer-header').getByText('Во сколько встреча?').waitFor();
    await write(ivan.page, 'В десять');
    await field(ivan.page).press('Enter');
    await expect.poll(() => ivan.page.getByTestId('composer-header').count()).toBe(0);

    const answer = list(anna.page).locator('[data-message-id]', { hasText: 'В десять' }).last();
    await answer.getByTestId('message-reply').getByText('Во сколько встреча?').waitFor();
    const [sent] = await newest(ANNA, 1);
    expect(sent.reply_to_message?.id).toBe(asked.id);

    const own = list(ivan.page).locator(`[data-message-id="${sent.id}"]`);
    await own.getByTestId('message-bubble').click({ button: 'right' });
    await ivan.page.getByRole('menuitem', { name: 'Изменить' }).click();
    await expect.poll(() => field(ivan.page).inputValue()).toBe('В десять');
    await write(ivan.page, 'В одиннадцать');
    await field(ivan.page).press('Enter');
    const edited = list(anna.page).locator(`[data-message-id="${sent.id}"]`);
    await edited.getByText('В одиннадцать').waitFor();
    await edited.getByText('Изменено').waitFor();
    // edited in place: nothing new was sent, and the answer is still one
    const [last] = await newest(ANNA, 1);
    expect([last.id, last.text, last.is_edited, last.reply_to_message?.id]).toEqual([sent.id, 'В одиннадцать', true, asked.id]);
  });

  it('a long text whose middle piece is refused loses nothing: the rest waits, and "Отправить снова" sends it in order', async () => {
    const [a, b, c] = ['А'.repeat(4096), 'Б'.repeat(4096), 'В'.repeat(1808)];
    let posts = 0;
    // the backend refuses the second piece only
    await ivan.page.route(`**/api/v2/chats/${chatId}/messages`, (route) =>
      route.request().method() === 'POST' && ++posts === 2
        ? route.fulfill({ status: 500, contentType: 'application/json', body: '{"message":"down"}' })
        : route.continue(),
    );
    await write(ivan.page, a + b + c);
    await field(ivan.page).press('Enter');
    const failed = list(ivan.page).getByTestId('failed-send');
    await expect.poll(() => failed.count()).toBe(2);
    await expect.poll(async () => (await newest(ANNA, 1))[0]?.text).toBe(a);
    // nothing after the refused piece went on its own
    await ivan.page.waitForTimeout(500);
    expect(posts).toBe(2);
    expect((await newest(ANNA, 2)).map((m) => m.text)).not.toContain(c);
    // both wait in Иван's window with what they hold
    await list(ivan.page).locator('[data-message-id]', { hasText: 'В'.repeat(40) }).getByTestId('failed-send').waitFor();
    await list(ivan.page).locator('[data-message-id]', { hasText: 'Б'.repeat(40) }).getByTestId('failed-send').waitFor();

    // the newest one, nearest the composer; it takes the earlier one with it, first
    const again = failed.last().getByRole('button', { name: 'Отправить снова' });
    await wheelTo(list(ivan.page), again, -300);
    await press(again);
    await expect.poll(async () => (await newest(ANNA, 3)).map((m) => m.text.slice(0, 1)), { timeout: 15000 }).toEqual(['А', 'Б', 'В']);
    expect((await newest(ANNA, 3)).map((m) => m.text).join('')).toBe(a + b + c);
    expect(posts).toBe(4);
    await expect.poll(() => failed.count()).toBe(0);
    await list(anna.page).locator('[data-message-id]', { hasText: 'В'.repeat(40) }).first().waitFor();
    expect(ivan.errors).toEqual([]);
  });

  it('a refused edit stays in the field, still editing, and is said; sent again it changes the message for the other side', async () => {
    const { data: sent } = (await api().as(IVAN, 'send', { chat_id: chatId, text: 'Первый вариант' })) as { data: { id: number } };
    const own = list(ivan.page).locator(`[data-message-id="${sent.id}"]`);
    await own.waitFor();
    await wheelTo(list(ivan.page), own.getByTestId('message-bubble'));
    await press(own.getByTestId('message-bubble'), { button: 'right' });
    await press(ivan.page.getByRole('menuitem', { name: 'Изменить' }));
    await expect.poll(() => field(ivan.page).inputValue()).toBe('Первый вариант');

    await api().fail({ method: 'POST', path: `/api/v2/chats/${chatId}/messages/${sent.id}`, status: 500 });
    await write(ivan.page, 'Второй вариант');
    await field(ivan.page).press('Enter');
    const header = ivan.page.getByTestId('composer-header');
    await reach(header.getByText('Не сохранено, попробуйте ещё раз'));
    expect(await header.getAttribute('data-kind')).toBe('edit');
    expect(await field(ivan.page).inputValue()).toBe('Второй вариант');
    // the bubble shows what the server holds, for both
    await own.getByText('Первый вариант').waitFor();
    expect((await newest(ANNA, 1))[0]).toMatchObject({ id: sent.id, text: 'Первый вариант' });

    // longer than one message: said before anything is sent
    const edits: string[] = [];
    ivan.page.on('request', (r) => r.method() === 'POST' && r.url().includes(`/messages/${sent.id}`) && edits.push(r.url()));
    await write(ivan.page, 'я'.repeat(4097));
    await field(ivan.page).press('Enter');
    await reach(header.getByText('Не больше 4096 символов в сообщении'));
    expect(edits).toEqual([]);
    expect((await field(ivan.page).inputValue()).length).toBe(4097);

    await write(ivan.page, 'Второй вариант');
    await field(ivan.page).press('Enter');
    await expect.poll(() => header.count()).toBe(0);
    await expect.poll(async () => (await newest(ANNA, 1))[0]).toMatchObject({ id: sent.id, text: 'Второй вариант', is_edited: true });
    const theirs = list(anna.page).locator(`[data-message-id="${sent.id}"]`);
    await theirs.getByText('Второй вариант').waitFor();
    expect(await field(ivan.page).inputValue()).toBe('');
  });

  it('a refused forward is said and held in the composer; sent again it arrives', async () => {
    const { data: asked } = (await api().as(ANNA, 'send', { chat_id: chatId, text: 'Перешли это дальше' })) as { data: { id: number } };
    const row = list(ivan.page).locator(`[data-message-id="${asked.id}"]`);
    await row.waitFor();
    await wheelTo(list(ivan.page), row.getByTestId('message-bubble'));
    await press(row.getByTestId('message-bubble'), { button: 'right' });
    await press(ivan.page.getByRole('menuitem', { name: 'Переслать' }));
    const picker = ivan.page.getByTestId('forward-picker');
    await press(picker.getByText('Аня Смирнова').first());
    await picker.waitFor({ state: 'detached' });
    const header = ivan.page.getByTestId('composer-header');
    await header.getByText('Перешли это дальше').waitFor();

    await api().fail({ method: 'POST', path: `/api/v2/chats/${chatId}/messages/forward`, status: 500 });
    await press(ivan.page.getByTestId('send'));
    await reach(header.getByText('Не переслано, попробуйте ещё раз'), 5000);
    expect(await header.getAttribute('data-kind')).toBe('forward');
    expect((await newest(ANNA, 1))[0].id).toBe(asked.id);

    await press(ivan.page.getByTestId('send'));
    await expect.poll(async () => (await newest(ANNA, 1))[0]?.forwarded_from_message?.id, { timeout: 10000 }).toBe(asked.id);
    await list(anna.page).getByTestId('message-forward').getByText('Перешли это дальше').first().waitFor();
    await expect.poll(() => header.count()).toBe(0);
    expect(ivan.errors).toEqual([]);
  });

  it('Enter with nothing written sends nothing; Shift+Enter breaks the line; an emoji goes in at the caret; typing is told', async () => {
    const posts: string[] = [];
    ivan.page.on('request', (r) => r.method() === 'POST' && r.url().includes(`/api/v2/chats/${chatId}/messages`) && posts.push(r.url()));
    await field(ivan.page).click();
    await field(ivan.page).press('Enter');
    await field(ivan.page).press('Shift+Enter');
    expect(await field(ivan.page).inputValue()).toBe('');
    await field(ivan.page).pressSequentially('Раз');
    await field(ivan.page).press('Shift+Enter');
    await field(ivan.page).pressSequentially('два');
    expect(await field(ivan.page).inputValue()).toBe('Раз\nдва');
    // told, but not at every key: at most once in two seconds
    const typing = ivan.sent.filter((f) => f.event === 'Typing');
    expect(typing.length).toBeGreaterThanOrEqual(1);
    expect(typing.length).toBeLessThan(6);
    expect(typing.every((f) => f.data.chat_id === chatId)).toBe(true);
    // an emoji from the picker goes in at the caret; the picker's pictures come from a package
    // host this machine cannot reach, so any picture stands in for them
    await ivan.page.route(/emoji-datasource/, (route) => route.fulfill({ contentType: 'image/png', body: PNG }));
    await field(ivan.page).press('ArrowUp');
    await ivan.page.getByTestId('composer').getByRole('button', { name: 'Эмодзи' }).click();
    await ivan.page.locator('.EmojiPickerReact button[data-epr-unified="1f600"]').first().click();
    await expect.poll(() => field(ivan.page).inputValue()).toBe('Раз😀\nдва');
    await field(ivan.page).press('Enter');
    await expect.poll(async () => (await newest(ANNA, 1))[0]?.text).toBe('Раз😀\nдва');
    expect(posts).toHaveLength(1);
  });
});

describe('the emoji picker', () => {
  it('without its picture host draws the system\'s emoji font, and a pick goes in', async () => {
    const ivan = await openChat(browser(), base(), IVAN, chatId);
    const { page } = ivan;
    const asked: string[] = [];
    await page.route(/emoji-datasource/, (route) => {
      asked.push(route.request().url());
      return route.abort('internetdisconnected');
    });
    await typeInto(field(page), 'Привет ');
    const before = asked.length;
    await press(page.getByTestId('composer').getByRole('button', { name: 'Эмодзи' }));
    const smile = page.locator('.EmojiPickerReact button[data-epr-unified="1f600"]').first();
    await smile.waitFor();
    await expect.poll(() => smile.locator('.epr-emoji-native').count()).toBe(1);
    expect(await smile.textContent()).toContain('😀');
    expect(await page.locator('.EmojiPickerReact img').count()).toBe(0);
    // one picture asked for the whole picker, not one per emoji; the emoji of chat names and texts
    // outside it ask for their own pictures whenever the list draws them, which on a busy machine is
    // while the picker opens
    const outside = await page.evaluate(() => {
      const codes = new Set<string>();
      for (const el of document.querySelectorAll('img[alt], [role="img"][aria-label]')) {
        if (el.closest('.EmojiPickerReact')) continue;
        const emoji = el.getAttribute('alt') || el.getAttribute('aria-label') || '';
        const first = emoji.codePointAt(0);
        if (first !== undefined) codes.add(first.toString(16));
      }
      return [...codes];
    });
    const byPicker = asked.slice(before).filter((url) => !outside.includes(url.split('/').pop()!.replace(/\.png$/, '').split('-')[0]));
    expect(byPicker.length, asked.join(' ')).toBeLessThanOrEqual(1);
    await press(smile);
    await expect.poll(() => field(page).inputValue()).toBe('Привет 😀');
    await ivan.close();
  });
});

describe('mentions', () => {
  it('"@" and two letters in a group list the members but never oneself; a pick keeps the lines and the next word', async () => {
    const groupId = await chatIdByName(base(), IVAN, 'Поход на Эльбрус 🏔');
    const ivan = await openChat(browser(), base(), IVAN, groupId);
    const { page } = ivan;
    const candidates = page.getByTestId('mention-candidates');
    await field(page).click();
    await field(page).pressSequentially('Раз');
    await field(page).press('Shift+Enter');
    await field(page).pressSequentially('@ma дальше');
    for (let i = 0; i < ' дальше'.length; i++) await field(page).press('ArrowLeft');
    await candidates.getByText('@maria_kuz').waitFor();
    // "@iv" would be only the viewer himself
    for (let i = 0; i < 2; i++) await field(page).press('Backspace');
    await field(page).pressSequentially('iv');
    await expect.poll(() => candidates.count()).toBe(0);
    for (let i = 0; i < 2; i++) await field(page).press('Backspace');
    await field(page).pressSequentially('ma');
    await candidates.getByText('@maria_kuz').click();
    await expect.poll(() => field(page).inputValue()).toBe('Раз\n@maria_kuz дальше');
    // the caret stands right after the mention
    await field(page).pressSequentially(',');
    await expect.poll(() => field(page).inputValue()).toBe('Раз\n@maria_kuz, дальше');
    await expect.poll(() => candidates.count()).toBe(0);
    expect(ivan.errors).toEqual([]);
    await ivan.close();
  });
});

describe('files', () => {
  let ivan: OpenedChat;
  beforeEach(async () => {
    ivan = await openChat(browser(), base(), IVAN, chatId);
  });
  afterEach(async () => {
    await ivan.close();
  });

  it('pictures, an audio, a video and a document go kind by kind, the caption with the first', async () => {
    await attach(ivan.page, [document_('план.pdf'), picture('один.png'), video(), taggedMp3('гамма.mp3'), picture('два.png')]);
    await dialog(ivan.page).getByText('Отправить 5 файлов').waitFor();
    // the audio shows its tags and its cover, the video a picture of its first frame
    const audio = dialog(ivan.page).locator('[data-kind="audio"]');
    await audio.getByText('Test Ensemble').waitFor();
    await expect.poll(() => audio.getByTestId('audio-cover').evaluate((img: HTMLImageElement) => img.complete && img.naturalWidth)).toBe(1);
    const frame = dialog(ivan.page).locator('[data-kind="video"]').getByTestId('video-card').locator('img');
    await expect.poll(() => frame.evaluate((img: HTMLImageElement) => img.complete && img.naturalWidth)).toBe(320);
    await dialog(ivan.page).getByLabel('Подпись').fill('С выходных');
    await dialog(ivan.page).getByRole('button', { name: 'Отправить' }).click();
    await dialog(ivan.page).waitFor({ state: 'detached' });
    const got = await newest(ANNA, 4);
    expect(got.map((m) => [m.type, m.text, (m.files ?? []).map((f) => f.name)])).toEqual([
      ['images', 'С выходных', ['один.png', 'два.png']],
      ['audios', '', ['гамма.mp3']],
      ['videos', '', ['клип.webm']],
      ['documents', '', ['план.pdf']],
    ]);
  });

  it('a kind that fails leaves the dialog open with the rest, and sending again sends only the rest', async () => {
    let posts = 0;
    await ivan.page.route(`**/api/v2/chats/${chatId}/file_message**`, (route) => (++posts === 2 ? route.abort() : route.continue()));
    await attach(ivan.page, [picture('один.png'), video(), document_('план.pdf')]);
    await dialog(ivan.page).getByRole('button', { name: 'Отправить' }).click();
    await dialog(ivan.page).getByTestId('files-error').waitFor();
    // the pictures went and are off the list; the video and the document wait
    await dialog(ivan.page).getByText('Отправить 2 файла').waitFor();
    expect((await newest(ANNA, 1))[0].type).toBe('images');
    await dialog(ivan.page).getByRole('button', { name: 'Отправить' }).click();
    await dialog(ivan.page).waitFor({ state: 'detached' });
    const got = await newest(ANNA, 4);
    expect(got.slice(1).map((m) => m.type)).toEqual(['images', 'videos', 'documents']);
    expect(got[0].type).not.toBe('images');
  });

  it('a dropped file and a pasted file open the dialog; a text paste opens nothing', async () => {
    const { page } = ivan;
    // a text pasted into the field is only text
    await field(page).click();
    await page.evaluate(() => {
      const data = new DataTransfer();
      data.setData('text/plain', 'просто текст');
      window.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data }));
    });
    expect(await dialog(page).count()).toBe(0);

    await page.evaluate(() => {
      const data = new DataTransfer();
      data.items.add(new File(['вставлено'], 'вставка.txt', { type: 'text/plain' }));
      window.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data }));
    });
    await dialog(page).getByText('вставка.txt').waitFor();
    await dialog(page).getByRole('button', { name: 'Отмена' }).click();
    await dialog(page).waitFor({ state: 'detached' });

    await page.getByTestId('composer').evaluate((el) => {
      const data = new DataTransfer();
      data.items.add(new File(['брошено'], 'брошено.txt', { type: 'text/plain' }));
      el.dispatchEvent(new DragEvent('dragover', { dataTransfer: data, bubbles: true, cancelable: true }));
      el.dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
    });
    await dialog(page).getByText('брошено.txt').waitFor();
    // the earlier paste is not back, and its listener answers once: one dialog, one file
    expect(await dialog(page).getByText('вставка.txt').count()).toBe(0);
    await dialog(page).getByText('Отправить 1 файл').waitFor();
  });

  it('a file over the upload limit is named before anything is sent', async () => {
    const { page } = ivan;
    const uploads: string[] = [];
    page.on('request', (r) => r.url().includes('/file_message') && uploads.push(r.url()));
    await page.getByTestId('composer').evaluate((el) => {
      const data = new DataTransfer();
      data.items.add(new File([new Uint8Array(50 * 1024 * 1024 + 1)], 'большой.pdf', { type: 'application/pdf' }));
      data.items.add(new File(['ок'], 'малый.txt', { type: 'text/plain' }));
      el.dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
    });
    await dialog(page).getByTestId('files-too-large').getByText(/«большой\.pdf»/).waitFor();
    expect(await dialog(page).getByRole('button', { name: 'Отправить' }).isDisabled()).toBe(true);
    // taking it off lets the rest go
    await dialog(page).getByLabel('Убрать большой.pdf').click();
    await dialog(page).getByRole('button', { name: 'Отправить' }).click();
    await dialog(page).waitFor({ state: 'detached' });
    expect(uploads.length).toBe(1);
    expect((await newest(ANNA, 1))[0].files?.map((f) => f.name)).toEqual(['малый.txt']);
  });
});

describe('files: faults', () => {
  let ivan: OpenedChat;
  beforeEach(async () => {
    ivan = await openChat(browser(), base(), IVAN, chatId);
  });
  afterEach(async () => {
    await ivan.close();
  });

  const text = (name: string) => ({ name, mimeType: 'text/plain', buffer: Buffer.from(name) });

  it('"Отмена" during a slow upload aborts it: nothing of it arrives, and files picked afterwards wait for their own send', async () => {
    const { page } = ivan;
    let release!: () => void;
    const held = new Promise<void>((r) => (release = r));
    let first: Promise<unknown> | undefined;
    const uploads: string[] = [];
    await page.route(`**/api/v2/chats/${chatId}/file_message**`, (route) => {
      uploads.push(route.request().url());
      // the first upload hangs until the test lets it go; an aborted one cannot go on
      if (!first) first = held.then(() => route.continue()).catch(() => undefined);
      else return route.continue();
    });
    const aborted: string[] = [];
    page.on('requestfailed', (r) => r.url().includes('/file_message') && aborted.push(r.failure()?.errorText ?? ''));
    const before = (await newest(ANNA, 1))[0].id;
    await attach(page, [picture('медленно.png'), document_('план.pdf')]);
    await press(dialog(page).getByRole('button', { name: 'Отправить' }));
    await expect.poll(() => uploads.length).toBe(1);
    await press(dialog(page).getByRole('button', { name: 'Отмена' }));
    await dialog(page).waitFor({ state: 'detached' });

    await attach(page, [document_('потом.pdf')]);
    await dialog(page).getByText('Отправить 1 файл').waitFor();
    // the page gave the upload up; let go, it reaches the server no more
    await expect.poll(() => aborted).toEqual(['net::ERR_ABORTED']);
    release();
    await first;
    await page.waitForTimeout(300);
    // the cancelled send is over: the new dialog stays until its own "Отправить"
    expect(uploads.length).toBe(1);
    await reach(dialog(page).getByText('потом.pdf'));
    expect((await newest(ANNA, 1))[0].id).toBe(before);

    await press(dialog(page).getByRole('button', { name: 'Отправить' }));
    await dialog(page).waitFor({ state: 'detached' });
    const [got] = await newest(ANNA, 1);
    expect([got.type, got.files?.map((f) => f.name)]).toEqual(['documents', ['потом.pdf']]);
    expect(uploads.length).toBe(2);
  });

  it('a file pasted while the dropped files are shown joins them in the one dialog; both go', async () => {
    const { page } = ivan;
    await list(page).evaluate((el) => {
      const data = new DataTransfer();
      data.items.add(new File(['брошено'], 'брошено.txt', { type: 'text/plain' }));
      el.dispatchEvent(new DragEvent('dragover', { dataTransfer: data, bubbles: true, cancelable: true }));
      el.dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
    });
    await dialog(page).getByText('брошено.txt').waitFor();
    await page.evaluate(() => {
      const data = new DataTransfer();
      data.items.add(new File(['вставлено'], 'вставлено.txt', { type: 'text/plain' }));
      window.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data }));
    });
    await dialog(page).getByText('Отправить 2 файла').waitFor();
    expect(await dialog(page).count()).toBe(1);
    await reach(dialog(page).getByText('брошено.txt'));
    await press(dialog(page).getByRole('button', { name: 'Отправить' }));
    await dialog(page).waitFor({ state: 'detached' });
    const [got] = await newest(ANNA, 1);
    expect(got.files?.map((f) => f.name).sort()).toEqual(['брошено.txt', 'вставлено.txt']);
  });

  it('25 files go in requests of at most 20, with their names as picked', async () => {
    const names = Array.from({ length: 25 }, (_, i) => `заметка "${i + 1}".txt`);
    await attach(ivan.page, names.map(text));
    await dialog(ivan.page).getByText('Отправить 25 файлов').waitFor();
    await press(dialog(ivan.page).getByRole('button', { name: 'Отправить' }));
    await dialog(ivan.page).waitFor({ state: 'detached' });
    const got = await newest(ANNA, 2);
    expect(got.map((m) => m.files?.length)).toEqual([20, 5]);
    expect(got.flatMap((m) => m.files!.map((f) => f.name)).sort()).toEqual([...names].sort());
    // and Анна's window shows them under those names
    const anna = await openChat(browser(), base(), ANNA, chatId);
    await list(anna.page).getByText('заметка "25".txt').first().waitFor();
    await anna.close();
  });

  it('with a long list the heading, the size limit and "Ошибка отправки" stay in sight; the list scrolls', async () => {
    const { page } = ivan;
    await page.setViewportSize({ width: 450, height: 470 });
    await page.getByTestId('composer').evaluate((el) => {
      const data = new DataTransfer();
      for (let i = 1; i <= 30; i++) data.items.add(new File([`№${i}`], `файл-${i}.txt`, { type: 'text/plain' }));
      data.items.add(new File([new Uint8Array(50 * 1024 * 1024 + 1)], 'большой.pdf', { type: 'application/pdf' }));
      el.dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
    });
    await dialog(page).getByText('Отправить 31 файл').waitFor();
    await reach(dialog(page).getByTestId('files-heading'));
    const limit = dialog(page).getByTestId('files-too-large');
    await reach(limit);
    // stated in the unit the limit is counted in
    expect(await limit.textContent()).toContain('Больше 50 MiB не отправить: «большой.pdf»');
    expect(await dialog(page).getByRole('button', { name: 'Отправить' }).isDisabled()).toBe(true);
    // the big one is last in the list: reached by scrolling the list, then taken off
    const remove = dialog(page).getByLabel('Убрать большой.pdf');
    await wheelTo(dialog(page).getByTestId('files-list'), remove);
    await press(remove);
    await expect.poll(() => limit.count()).toBe(0);

    await api().fail({ method: 'POST', path: `/api/v2/chats/${chatId}/file_message`, status: 500 });
    await press(dialog(page).getByRole('button', { name: 'Отправить' }));
    const error = dialog(page).getByTestId('files-error');
    await reach(error);
    await reach(dialog(page).getByTestId('files-heading'));
    expect((await error.boundingBox())!.height).toBeGreaterThan(10);
    for (const name of ['Добавить', 'Отмена', 'Отправить']) await reach(dialog(page).getByRole('button', { name }));
  });
});

describe('voice', () => {
  let ivan: OpenedChat;
  beforeEach(async () => {
    ivan = await openChat(browser(), base(), IVAN, chatId);
  });
  afterEach(async () => {
    await ivan.close();
  });

  const mic = (page: Page) => page.getByTestId('voice-button');
  async function pressMic(page: Page) {
    const box = (await mic(page).boundingBox())!;
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.mouse.down();
    return box;
  }

  it('a short press records nothing; a held press records and sends on release', async () => {
    const { page } = ivan;
    const uploads: string[] = [];
    page.on('request', (r) => r.url().includes('/file_message') && uploads.push(r.url()));
    await pressMic(page);
    await page.mouse.up();
    // longer than the hold: a timer left from the short press would have started by now
    await page.waitForTimeout(600);
    expect(await page.getByTestId('voice-timer').count()).toBe(0);

    await pressMic(page);
    await page.getByTestId('voice-timer').waitFor();
    await expect.poll(() => page.getByTestId('voice-timer').textContent(), { timeout: 5000 }).toBe('00:01');
    await page.mouse.up();
    await expect.poll(async () => (await newest(ANNA, 1))[0]?.type, { timeout: 10000 }).toBe('voices');
    expect(uploads.length).toBe(1);
    const voice = (await newest(ANNA, 1))[0];
    expect(voice.files?.[0].name).toMatch(/^\d{13}\.wav$/);

    // Анна gets it and plays it
    const anna = await openChat(browser(), base(), ANNA, chatId);
    const item = list(anna.page).locator(`[data-message-id="${voice.id}"]`).getByTestId('voice-item');
    await item.getByRole('button', { name: 'Слушать' }).click();
    await expect.poll(() => item.getAttribute('data-state'), { timeout: 10000 }).toBe('playing');
    expect(anna.errors).toEqual([]);
    await anna.close();
  });

  it('opening another chat drops a locked recording: nothing is sent, nothing is held', async () => {
    const { page } = ivan;
    const uploads: string[] = [];
    page.on('request', (r) => r.url().includes('/file_message') && uploads.push(r.url()));
    const box = await pressMic(page);
    await page.getByTestId('voice-lock-area').waitFor();
    await page.mouse.move(box.x + box.width / 2, page.viewportSize()!.height - 200, { steps: 5 });
    await page.mouse.up();
    await page.getByTestId('voice-locked').waitFor();
    await page.getByText('Сергей Морозов').first().click();
    await page.waitForURL(/\/chat\/(?!1$)\d+$/);
    await expect.poll(() => page.getByTestId('voice-timer').count()).toBe(0);
    expect(await page.getByTestId('voice-locked').count()).toBe(0);
    await page.getByText('Аня Смирнова').first().click();
    await page.waitForURL(new RegExp(`/chat/${chatId}$`));
    await field(page).waitFor();
    expect(await page.getByTestId('voice-preview').count()).toBe(0);
    expect(uploads).toEqual([]);
  });

  it('locked above the padlock, stopped, listened to; a failed send keeps it and says so', async () => {
    const { page } = ivan;
    const box = await pressMic(page);
    await page.getByTestId('voice-lock-area').waitFor();
    const bottom = page.viewportSize()!.height;
    await page.mouse.move(box.x + box.width / 2, bottom - 200, { steps: 5 });
    await page.mouse.up();
    await page.getByTestId('voice-locked').waitFor();
    await expect.poll(() => page.getByTestId('voice-timer').textContent(), { timeout: 5000 }).toBe('00:01');
    await page.getByLabel('Остановить запись').click();
    await page.getByTestId('voice-preview').waitFor();

    await api().fail({ method: 'POST', path: `/api/v2/chats/${chatId}/file_message`, status: 500 });
    await page.getByTestId('send').click();
    await page.getByTestId('voice-error').waitFor();
    await page.getByTestId('voice-preview').waitFor();
    expect((await newest(ANNA, 1))[0].type).not.toBe('voices');

    // Enter sends a held voice as the button does
    await page.locator('body').click({ position: { x: 600, y: 300 } });
    await page.keyboard.press('Enter');
    await expect.poll(async () => (await newest(ANNA, 1))[0]?.type, { timeout: 10000 }).toBe('voices');
    await page.getByTestId('voice-preview').waitFor({ state: 'detached' });
  });
});
