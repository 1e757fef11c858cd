import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import type { Locator, Page } from 'playwright-core';
import { newPage, useBrowser } from './browser';
import { startBackend, type Backend } from './backend';
import { control, tokensScript } from './control';

const webDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');

let outDir: string;
const suite = useBrowser();
let backend: Backend;
let page: Page;
let gamma: string;

async function fileUrl(token: string, kind: string, name: string) {
  const get = async (p: string) => (await (await fetch(backend.url + p, { headers: { authorization: `Bearer ${token}` } })).json()).data;
  const [chat] = (await get(`/api/v2/search/chats/${encodeURIComponent('Музыка и видео')}`)).filter((c: { name: string }) => c.name === 'Музыка и видео');
  return (await get(`/api/v2/chats/${chat.id}/files/${kind}`)).find((f: { name: string }) => f.name === name).url as string;
}

// The kit page is built on its own (never into the embedded build) and served, with the app, by a backend of this
// file: served from its origin, the page takes that backend as its API and fetches the demo media's real bytes.
beforeAll(async () => {
  outDir = fs.mkdtempSync(path.join(os.tmpdir(), 'tolvek-media-'));
  const { build } = await import('vite');
  process.env.TOLVEK_KIT_PAGE = '1';
  // a production build (the test runner's NODE_ENV would make it a development one): served from a loopback
  // origin, it takes that origin as its API
  const nodeEnv = process.env.NODE_ENV;
  process.env.NODE_ENV = 'production';
  try {
    await build({ mode: 'production', root: webDir, configFile: path.join(webDir, 'vite.config.ts'), logLevel: 'warn', build: { outDir, emptyOutDir: true } });
  } finally {
    process.env.NODE_ENV = nodeEnv;
  }
  backend = await startBackend({ WEB_ROOT: outDir });
  const tokens = await control(backend.url).login('ivan_petrov');
  gamma = await fileUrl(tokens.access_token, 'audios', 'Гамма.mp3');
  ({ page } = await newPage(suite.browser(), { viewport: { width: 1440, height: 900 }, acceptDownloads: true }));
  await page.addInitScript(tokensScript(tokens));
  // one track of the chat arrives broken: the playlist must go past it
  await page.route(`**${gamma}`, (route) => route.fulfill({ status: 200, contentType: 'audio/mpeg', body: 'this is not a sound' }));
  await page.goto(`${backend.url}/kit.html`, { waitUntil: 'domcontentloaded' });
  await page.getByTestId('media-audios').waitFor();
}, 240000);

afterAll(async () => {
  await backend?.stop();
  if (outDir) fs.rmSync(outDir, { recursive: true, force: true });
});

const bar = () => page.getByTestId('player-bar');
const barSeconds = async () => {
  const text = (await page.getByTestId('player-time').textContent()) ?? '';
  const [m, s] = text.split('/')[0].trim().split(':').map(Number);
  return m * 60 + s;
};
const audioItem = (name: string) => page.getByTestId('audio-item').filter({ hasText: name });
const stateOf = (item: Locator) => item.getAttribute('data-state');

/** Clicks a slider at a fraction of its width. */
async function clickAt(target: Locator, fraction: number) {
  const box = (await target.boundingBox())!;
  await page.mouse.click(box.x + box.width * fraction, box.y + box.height / 2);
}

describe('media items against the development backend', () => {
  it('an audio file plays, seeks, and hands over to a voice message and back', async () => {
    const evening = audioItem('Вечерняя мелодия.mp3');
    await evening.getByRole('button').click();
    await expect.poll(() => stateOf(evening)).toBe('playing');
    await bar().waitFor();
    await expect.poll(barSeconds, { timeout: 10000 }).toBeGreaterThanOrEqual(2);

    // the 24 s track, sought to three quarters
    await clickAt(page.getByTestId('player-seek').locator('.rc-slider'), 0.75);
    await expect.poll(barSeconds, { timeout: 10000 }).toBeGreaterThanOrEqual(17);

    const voice = page.getByTestId('voice-item').first();
    await expect.poll(() => voice.getByTestId('voice-time').textContent(), { timeout: 10000 }).toMatch(/\d\d:\d\d/);
    await voice.getByRole('button').click();
    await expect.poll(() => stateOf(voice)).toBe('playing');
    await expect.poll(() => stateOf(evening)).toBe('idle');
    await expect(evening.getByRole('button').getAttribute('aria-label')).resolves.toBe('Слушать');
    // the 4 s voice, paused at its start, then clicked on its waveform near the end: the engine is moved there
    await page.getByTestId('player-toggle').click();
    await expect.poll(() => stateOf(voice)).toBe('idle');
    const pausedAt = await barSeconds();
    expect(pausedAt).toBeLessThan(3);
    await expect.poll(() => voice.getByTestId('voice-time').textContent(), { timeout: 10000 }).toMatch(/^00:0\d \/ 00:0\d$/);
    await clickAt(voice.getByTestId('voice-wave'), 0.9);
    await expect.poll(barSeconds, { timeout: 10000 }).toBeGreaterThanOrEqual(3);

    await evening.getByRole('button').click();
    await expect.poll(() => stateOf(evening)).toBe('playing');
    await expect.poll(() => stateOf(voice)).toBe('idle');
    // a new choice starts the track from its beginning
    await expect.poll(barSeconds, { timeout: 10000 }).toBeLessThan(10);
  });

  it('the bar moves on through the chat playlist, past a track it cannot decode', async () => {
    // the chat's three tracks, oldest first: Вечерняя мелодия, Гамма (broken here), Колокольчик
    await page.getByTestId('player-next').waitFor();
    const title = () => page.getByTestId('player-texts').textContent();
    await page.getByTestId('player-next').click();
    await expect.poll(title, { timeout: 15000 }).toContain('Колокольчик.wav');
    await expect.poll(() => stateOf(audioItem('Гамма.mp3'))).toBe('failed');
    await expect.poll(() => stateOf(audioItem('Колокольчик.wav'))).toBe('playing');
    // back again: the broken track is passed over this time without a try
    await page.getByTestId('player-prev').click();
    await expect.poll(title, { timeout: 15000 }).toContain('Вечерняя мелодия.mp3');
    await expect.poll(() => stateOf(audioItem('Вечерняя мелодия.mp3'))).toBe('playing');
  });

  it('a voice dragged on its waveform while another track plays leaves that track alone', async () => {
    const before = await barSeconds();
    const voice = page.getByTestId('voice-item').nth(0);
    await clickAt(voice.getByTestId('voice-wave'), 0.8);
    await page.waitForTimeout(300);
    expect(await stateOf(audioItem('Вечерняя мелодия.mp3'))).toBe('playing');
    expect(Math.abs((await barSeconds()) - before)).toBeLessThan(3);
  });

  it('a track that cannot be decoded shows its item as failed and the engine goes on without it', async () => {
    const broken = audioItem('Испорченный трек');
    await broken.getByRole('button').click();
    await expect.poll(() => stateOf(broken), { timeout: 10000 }).toBe('failed');
    await expect.poll(() => broken.textContent()).toContain('Не удалось воспроизвести');
    // no playlist to move on to: the track is cleared and the bar hides
    await expect.poll(() => bar().count(), { timeout: 10000 }).toBe(0);
    // a real track still plays afterwards
    const evening = audioItem('Вечерняя мелодия.mp3');
    await evening.getByRole('button').click();
    await expect.poll(() => stateOf(evening)).toBe('playing');
    await page.getByTestId('player-close').click();
    await expect.poll(() => bar().count()).toBe(0);
  });

  it('a video plays by itself, and the player with controls plays and seeks', async () => {
    const plain = page.getByTestId('video-item').first().locator('video');
    await expect.poll(() => plain.evaluate((v: HTMLVideoElement) => v.currentTime), { timeout: 15000 }).toBeGreaterThan(0.2);

    const player = page.getByTestId('video-player');
    const video = player.locator('video');
    await player.scrollIntoViewIfNeeded();
    await player.hover();
    await page.getByTestId('video-toggle').click();
    await expect.poll(() => video.evaluate((v: HTMLVideoElement) => !v.paused && v.currentTime > 0), { timeout: 15000 }).toBe(true);
    const duration = await video.evaluate((v: HTMLVideoElement) => v.duration);
    expect(duration).toBeGreaterThan(7);
    await clickAt(page.getByTestId('video-seek').locator('.ui-video-seek-slider'), 0.75);
    await expect.poll(() => video.evaluate((v: HTMLVideoElement) => v.currentTime), { timeout: 10000 }).toBeGreaterThan(duration * 0.6);
    await expect.poll(() => page.getByTestId('video-elapsed').textContent()).toMatch(/^00:0[6-8]$/);
    await page.getByTestId('video-speed').click();
    await expect.poll(() => video.evaluate((v: HTMLVideoElement) => v.playbackRate)).toBe(1.5);
  });

  it('a picture list shows every picture from its bytes and opens the one clicked', async () => {
    const pictures = page.getByTestId('image-list').locator('img');
    await expect.poll(() => pictures.count(), { timeout: 10000 }).toBe(3);
    await expect
      .poll(() => pictures.evaluateAll((imgs: HTMLImageElement[]) => imgs.map((i) => i.complete && i.naturalWidth)), { timeout: 10000 })
      .toEqual([320, 320, 320]);
    await pictures.nth(1).click();
    const opened = page.getByTestId('picture-open');
    await opened.waitFor();
    expect(await opened.getAttribute('data-name')).toBe('Закат 2.png');
    await expect.poll(() => opened.locator('img').evaluate((i: HTMLImageElement) => i.complete && i.naturalWidth), { timeout: 10000 }).toBe(320);
    await page.keyboard.press('Escape');
    await expect.poll(() => opened.count()).toBe(0);
  });

  it('in a browser tab a document is saved by the browser, without a toast of its own', async () => {
    const doc = page.getByTestId('document-item').first();
    await doc.scrollIntoViewIfNeeded();
    await doc.click({ button: 'right' });
    const download = page.waitForEvent('download');
    await page.getByRole('menuitem', { name: 'Скачать файл' }).click();
    const file = await download;
    expect(file.suggestedFilename()).toBe('Заметки.txt');
    expect(fs.readFileSync((await file.path())!, 'utf8')).toContain('Заметки к поездке');
    await page.waitForTimeout(300);
    expect(await page.getByRole('status').count()).toBe(0);
  });
});
