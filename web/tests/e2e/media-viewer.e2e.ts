import { afterAll, beforeAll, describe, expect, inject, it } from 'vitest';
import fs from 'node:fs';
import type { Locator, Page } from 'playwright-core';
import { useBrowser } from './browser';
import { control } from './control';
import { chatIdByName, openChat, type OpenedChat } from './chat';

const CHAT = 'Музыка и видео';
const poll = expect.poll;

const suite = useBrowser({ args: ['--autoplay-policy=no-user-gesture-required'] });
let base: string;
let chatId: number;
let ivan: OpenedChat;
let maria: OpenedChat;

/** The size and kind of an encoded picture, read from its own bytes. */
function pictureInfo(bytes: Buffer): { kind: 'jpeg' | 'png' | 'other'; width: number; height: number } {
  if (bytes.subarray(1, 4).toString('latin1') === 'PNG') return { kind: 'png', width: bytes.readUInt32BE(16), height: bytes.readUInt32BE(20) };
  if (bytes[0] !== 0xff || bytes[1] !== 0xd8) return { kind: 'other', width: 0, height: 0 };
  for (let i = 2; i + 9 < bytes.length; ) {
    if (bytes[i] !== 0xff) return { kind: 'other', width: 0, height: 0 };
    const marker = bytes[i + 1];
    // start of a frame: baseline, extended or progressive
    if (marker >= 0xc0 && marker <= 0xc2) return { kind: 'jpeg', width: bytes.readUInt16BE(i + 7), height: bytes.readUInt16BE(i + 5) };
    i += 2 + bytes.readUInt16BE(i + 2);
  }
  return { kind: 'other', width: 0, height: 0 };
}

/** Drags with the mouse from one point to another in small steps, as a hand does. */
async function drag(page: Page, from: { x: number; y: number }, to: { x: number; y: number }) {
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(to.x, to.y, { steps: 8 });
  await page.mouse.up();
}

const centre = async (l: Locator) => {
  const b = (await l.boundingBox())!;
  return { x: b.x + b.width / 2, y: b.y + b.height / 2, box: b };
};

beforeAll(async () => {
  base = inject('backendUrl');
  await control(base).reset();
  chatId = await chatIdByName(base, 'ivan_petrov', CHAT);
  ivan = await openChat(suite.browser(), base, 'ivan_petrov', chatId);
  maria = await openChat(suite.browser(), base, 'maria_kuz', chatId);
});

afterAll(async () => {
  await control(base).reset();
  await ivan?.close();
  await maria?.close();
});

describe('the media viewer', () => {
  it('opens a picture of a message, steps to the next, saves it, plays a video and deletes its message', async () => {
    const { page } = ivan;
    const pictures = page.getByTestId('message-images').first().getByTestId('image-item');
    await poll(() => pictures.count()).toBe(3);
    await pictures.first().click();

    const viewer = page.getByTestId('media-viewer');
    await viewer.waitFor();
    const shownName = () => viewer.getByTestId('viewer-picture').locator('img').getAttribute('alt');
    expect(await shownName()).toBe('Закат 1.png');
    await poll(() => viewer.locator('[aria-current="true"]').getAttribute('aria-label')).toBe('Закат 1.png');
    expect(await viewer.getByRole('button', { name: 'Предыдущее' }).isHidden()).toBe(true);
    await viewer.getByRole('button', { name: 'Следующее' }).click({ force: true });
    await poll(shownName).toBe('Закат 2.png');
    await poll(() => viewer.getByTestId('viewer-picture').locator('img').evaluate((i: HTMLImageElement) => i.complete && i.naturalWidth)).toBe(320);

    // several pictures: saving asks which; "only this one" saves the one shown
    await viewer.getByRole('button', { name: 'Сохранить' }).click();
    const download = page.waitForEvent('download');
    await page.getByRole('menuitem', { name: 'Только это' }).click();
    const file = await download;
    expect(file.suggestedFilename()).toBe('Закат 2.png');
    expect(pictureInfo(fs.readFileSync((await file.path())!))).toEqual({ kind: 'png', width: 320, height: 214 });

    // Escape closes it for good: nothing is left to reopen it at the next start
    await page.keyboard.press('Escape');
    await poll(() => viewer.count()).toBe(0);
    expect(await page.evaluate(() => JSON.parse(localStorage.getItem('app_storage') ?? '{}').photoAndVideoFromSwiper)).toBeUndefined();

    await page.getByTestId('message-videos').first().getByTestId('video-item').click();
    await viewer.waitFor();
    const video = viewer.getByTestId('video-player').locator('video');
    await poll(() => video.evaluate((v: HTMLVideoElement) => !v.paused && v.currentTime > 0.3), { timeout: 15000 }).toBe(true);

    // deleting from the viewer asks first, then the message goes for both and the viewer closes
    await viewer.getByRole('button', { name: 'Удалить' }).click();
    await page.getByRole('dialog').filter({ hasText: 'Удалить сообщение' }).getByRole('button', { name: 'Удалить' }).click();
    await poll(() => viewer.count()).toBe(0);
    await poll(() => maria.page.getByTestId('message-videos').count(), { timeout: 10000 }).toBe(0);
  });

  it('a picture to send is cropped and drawn on, and the other user receives the edited JPEG of the crop', async () => {
    const { page } = ivan;
    await page.goto(`${base}/chats/all/chat/${chatId}`);
    await page.getByTestId('messages-list').waitFor();
    // a plain 400 × 300 picture dropped on the chat
    await page.evaluate(async () => {
      const c = document.createElement('canvas');
      c.width = 400;
      c.height = 300;
      const ctx = c.getContext('2d')!;
      ctx.fillStyle = '#f0c040';
      ctx.fillRect(0, 0, 400, 300);
      const blob = await new Promise<Blob>((resolve) => c.toBlob((b) => resolve(b!), 'image/png'));
      const data = new DataTransfer();
      data.items.add(new File([blob], 'plan.png', { type: 'image/png' }));
      const list = document.querySelector('[data-testid="messages-list"]')!;
      list.dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
    });
    const dialog = page.getByTestId('files-to-send');
    await dialog.waitFor();
    await dialog.locator('[data-kind="image"] img').click();

    const viewer = page.getByTestId('media-viewer');
    await viewer.waitFor();
    await viewer.getByRole('button', { name: 'Обрезать' }).click();
    // the crop box starts over the whole picture; its lower right corner is pulled in
    const crop = viewer.getByTestId('crop-size');
    await poll(() => crop.textContent()).toBe('400 × 300');
    const corner = await centre(viewer.locator('.cropper-point.point-se'));
    await drag(page, corner, { x: corner.x - 120, y: corner.y - 90 });
    const [w, h] = ((await crop.textContent()) ?? '').split('×').map((s) => Number(s.trim()));
    expect(w).toBeLessThan(400);
    expect(h).toBeLessThan(300);
    expect(w).toBeGreaterThan(100);
    await viewer.getByRole('button', { name: 'Готово' }).click();
    await viewer.getByRole('button', { name: 'Обрезать' }).waitFor();
    const shown = viewer.getByTestId('viewer-picture').locator('img');
    await poll(() => shown.evaluate((i: HTMLImageElement) => i.complete && [i.naturalWidth, i.naturalHeight])).toEqual([w, h]);

    // a black line across the middle of the cropped picture
    await viewer.getByRole('button', { name: 'Рисовать' }).click();
    const canvas = viewer.getByTestId('draw-canvas');
    const mid = await centre(canvas);
    await drag(page, { x: mid.box.x + 5, y: mid.y }, { x: mid.box.x + mid.box.width - 5, y: mid.y });
    await viewer.getByRole('button', { name: 'Отменить' }).click();
    await poll(() => viewer.getByRole('button', { name: 'Повторить' }).isEnabled()).toBe(true);
    await viewer.getByRole('button', { name: 'Повторить' }).click();
    await viewer.getByRole('button', { name: 'Готово' }).click();
    await viewer.getByRole('button', { name: 'Рисовать' }).waitFor();
    await viewer.getByRole('button', { name: 'Закрыть' }).click();
    await poll(() => viewer.count()).toBe(0);

    // the dialog shows the edited picture and sends it
    await poll(() => dialog.locator('[data-kind="image"] img').evaluate((i: HTMLImageElement) => i.complete && [i.naturalWidth, i.naturalHeight])).toEqual([w, h]);
    await dialog.getByRole('button', { name: 'Отправить' }).click();
    await poll(() => dialog.count()).toBe(0);

    // what Мария gets: the newest picture of the chat, fetched with her session
    const token = await maria.page.evaluate(() => JSON.parse(localStorage.getItem('viewer_storage')!).tokens.access_token as string);
    const get = (p: string) => fetch(base + p, { headers: { authorization: `Bearer ${token}` } });
    let url = '';
    await poll(async () => {
      const files = (await (await get(`/api/v2/chats/${chatId}/files/images`)).json()).data as { url: string; id: number }[];
      url = files.sort((a, b) => b.id - a.id)[0]?.url ?? '';
      return files.length;
    }).toBe(4);
    const bytes = Buffer.from(await (await get(url)).arrayBuffer());
    expect(pictureInfo(bytes)).toEqual({ kind: 'jpeg', width: w, height: h });
    // decoded in her browser: the line is in the middle, the corners keep the picture's colour
    const pixels = await maria.page.evaluate(async (b64) => {
      const blob = await (await fetch(`data:image/jpeg;base64,${b64}`)).blob();
      const bmp = await createImageBitmap(blob);
      const c = document.createElement('canvas');
      c.width = bmp.width;
      c.height = bmp.height;
      const ctx = c.getContext('2d')!;
      ctx.drawImage(bmp, 0, 0);
      const at = (x: number, y: number) => Array.from(ctx.getImageData(x, y, 1, 1).data.slice(0, 3));
      return { middle: at(Math.floor(bmp.width / 2), Math.floor(bmp.height / 2)), corner: at(3, 3) };
    }, bytes.toString('base64'));
    expect(Math.max(...pixels.middle)).toBeLessThan(60);
    expect(pixels.corner[0]).toBeGreaterThan(200);
    expect(pixels.corner[2]).toBeLessThan(110);
  });
});
