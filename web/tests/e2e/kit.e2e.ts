import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import type { AddressInfo } from 'node:net';
import type { Page } from 'playwright-core';
import { newPage, useBrowser } from './browser';

const webDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const artefacts = path.join(webDir, 'test-results', 'kit');

const TYPES: Record<string, string> = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.woff2': 'font/woff2',
};

let outDir: string;
let server: http.Server;
let base: string;
const suite = useBrowser();

// The kit page is built on its own (it never ships in the embedded build) and served from a temporary folder.
beforeAll(async () => {
  outDir = fs.mkdtempSync(path.join(os.tmpdir(), 'tolvek-kit-'));
  const { build } = await import('vite');
  process.env.TOLVEK_KIT_PAGE = '1';
  await build({ root: webDir, configFile: path.join(webDir, 'vite.config.ts'), logLevel: 'warn', build: { outDir, emptyOutDir: true } });
  server = http.createServer((req, res) => {
    const url = new URL(req.url ?? '/', 'http://localhost');
    const file = path.join(outDir, path.normalize(decodeURIComponent(url.pathname)).replace(/^([/\\])+/, ''));
    if (!file.startsWith(outDir) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'content-type': TYPES[path.extname(file)] ?? 'application/octet-stream' });
    fs.createReadStream(file).pipe(res);
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  base = `http://localhost:${(server.address() as AddressInfo).port}`;
  fs.mkdirSync(artefacts, { recursive: true });
}, 240000);

afterAll(async () => {
  await new Promise((resolve) => server?.close(resolve));
  if (outDir) fs.rmSync(outDir, { recursive: true, force: true });
});

async function openKit(query = '') {
  const { page, context } = await newPage(suite.browser(), { viewport: { width: 1440, height: 900 } });
  const errors: string[] = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('console', (m) => m.type() === 'error' && errors.push(m.text()));
  await page.goto(`${base}/kit.html${query}`);
  await page.getByTestId('icons').waitFor();
  return { page, context, errors };
}

async function shootWholePage(page: Page, name: string) {
  // the kit scrolls inside its own pane, so grow the window to the pane's height first
  const height = await page.evaluate(() => document.querySelector('main')!.parentElement!.scrollHeight);
  await page.setViewportSize({ width: 1440, height: Math.min(height, 6000) });
  await page.waitForTimeout(300);
  await page.screenshot({ path: path.join(artefacts, `${name}.png`) });
  await page.setViewportSize({ width: 1440, height: 900 });
}

const rgb = (hex: string) => {
  const n = parseInt(hex.slice(1), 16);
  return `rgb(${n >> 16}, ${(n >> 8) & 255}, ${n & 255})`;
};

describe('the UI kit page', () => {
  it.each([
    ['light', '#f6f6f7', '#ffffff', '#2a313c'],
    // the dark page around the app is the dialogue's purple-black, not the navy of the light one's family
    ['dark', '#221d24', '#2e2731', '#ffffff'],
  ])('draws every component in the %s theme with its palette', async (theme, html, card, text) => {
    const { page, context, errors } = await openKit(`?theme=${theme}`);
    expect(await page.evaluate(() => document.documentElement.dataset.theme)).toBe(theme);
    for (const id of ['buttons', 'inputs', 'typography', 'avatars', 'cards', 'controls', 'dialogs', 'motion', 'emoji', 'icons']) {
      await expect(page.getByTestId(id).isVisible()).resolves.toBe(true);
    }
    const colours = await page.evaluate(() => {
      const section = document.querySelector('[data-testid="buttons"]')!;
      return {
        html: getComputedStyle(document.documentElement).backgroundColor,
        card: getComputedStyle(section).backgroundColor,
        text: getComputedStyle(section.querySelector('[class*="sectionTitle"]')!.nextElementSibling!.querySelector('button')!).backgroundColor,
        title: getComputedStyle(document.querySelector('[data-testid="typography"] [class*="H1"]')!).color,
      };
    });
    expect(colours.html).toBe(rgb(html));
    expect(colours.card).toBe(rgb(card));
    expect(colours.text).toBe(rgb('#7b57c8'));
    expect(colours.title).toBe(rgb(text));
    // the avatar gradient of "Анна Петрова" and its initials
    const anna = page.getByTestId('avatars').getByTestId('avatar-initials').first();
    expect(await anna.textContent()).toBe('АП');
    expect(await anna.evaluate((el) => getComputedStyle(el.parentElement!).backgroundImage)).toContain(rgb('#ff8a65'));
    // the picture avatar loaded and shows no initials
    await page.getByTestId('avatars').locator('img[alt="Анна Петрова"]').first().waitFor();
    await shootWholePage(page, `kit-${theme}`);
    expect(errors).toEqual([]);
    await context.close();
  });

  it('switches the theme from its switch, stores it and keeps it after a reload', async () => {
    const { page, context } = await openKit();
    expect(await page.evaluate(() => localStorage.getItem('theme'))).toBe('light');
    await page.locator('.theme-switch').click();
    await expect.poll(() => page.evaluate(() => document.documentElement.dataset.theme)).toBe('dark');
    expect(await page.evaluate(() => localStorage.getItem('theme'))).toBe('dark');
    await page.reload();
    await page.getByTestId('icons').waitFor();
    expect(await page.evaluate(() => document.documentElement.dataset.theme)).toBe('dark');
    expect(await page.evaluate(() => getComputedStyle(document.body).backgroundColor)).toBe(rgb('#141c27'));
    await context.close();
  });

  it.each(['light', 'dark'])('opens the dialogs, toasts and menus in the %s theme', async (theme) => {
    const { page, context, errors } = await openKit(`?theme=${theme}`);
    const dialogs = page.getByTestId('dialogs');

    await dialogs.getByTestId('open-modal').click();
    const dialog = page.locator('#modal-root [role="dialog"]');
    await dialog.getByText('Анна Петрова').first().waitFor();
    await page.waitForTimeout(300);
    await page.screenshot({ path: path.join(artefacts, `modal-${theme}.png`) });
    await page.keyboard.press('Escape');
    await dialog.waitFor({ state: 'detached' });

    await dialogs.getByTestId('open-confirm').click();
    await page.getByText('Удалить чат?').waitFor();
    await page.keyboard.press('Escape');
    await page.waitForTimeout(300);
    expect(await page.getByText('Удалить чат?').isVisible()).toBe(true);
    await page.screenshot({ path: path.join(artefacts, `confirm-${theme}.png`) });
    await page.locator('#modal-root').getByRole('button', { name: 'Удалить' }).click();
    await page.locator('#notification-root').getByText('Чат удалён').waitFor();

    await dialogs.getByTestId('open-toasts').click();
    await page.locator('#notification-root').getByText('Пока недоступно').waitFor();
    await page.waitForTimeout(400);
    await page.screenshot({ path: path.join(artefacts, `toasts-${theme}.png`) });

    // a context menu opened at the bottom-right corner stays 12 px inside the window
    await page.setViewportSize({ width: 900, height: 700 });
    const trigger = dialogs.getByTestId('open-menu');
    await trigger.scrollIntoViewIfNeeded();
    await page.mouse.move(895, 695);
    await page.evaluate(() => {
      const button = document.querySelector<HTMLElement>('[data-testid="open-menu"]')!;
      window.dispatchEvent(new MouseEvent('mouseup', { clientX: 895, clientY: 695, bubbles: true }));
      button.click();
    });
    const menu = page.getByRole('menu');
    await menu.getByText('Переслать').waitFor();
    await expect
      .poll(async () => {
        const box = (await menu.boundingBox())!;
        return [Math.round(box.x + box.width), Math.round(box.y + box.height)];
      })
      .toEqual([900 - 12, 700 - 12]);
    expect(await menu.getByText('Скрытый').count()).toBe(0);
    await page.screenshot({ path: path.join(artefacts, `menu-${theme}.png`) });
    expect(errors).toEqual([]);
    await context.close();
  });

  it('opens the emoji picker with the Russian categories, no search and no flags', async () => {
    const { page, context, errors } = await openKit();
    const section = page.getByTestId('emoji');
    await section.scrollIntoViewIfNeeded();
    await section.getByRole('button', { name: 'Эмодзи' }).click();
    await page.getByText('Смайлы и люди').first().waitFor();
    expect(await page.locator('.EmojiPickerReact input').count()).toBe(0);
    expect(await page.locator('.EmojiPickerReact h2').allTextContents()).toEqual([
      'Часто используемые', 'Смайлы и люди', 'Животные и природа', 'Еда и напитки', 'Путешествия и места', 'Деятельность', 'Объекты',
    ]);
    await page.locator('.EmojiPickerReact button[data-epr-unified="1f600"]').first().click();
    await section.getByText('Выбрано: 😀').waitFor();
    await section.screenshot({ path: path.join(artefacts, 'emoji-picker.png') });
    expect(errors).toEqual([]);
    await context.close();
  });
});
