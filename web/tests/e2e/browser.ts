import { chromium, type Browser, type BrowserContext, type Page } from 'playwright-core';

export const CHROMIUM = process.env.CHROMIUM_PATH ?? '/usr/bin/chromium';

// This machine has no outside network: keep Chromium from reaching for it.
const ARGS = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

/** Chromium's own stand-ins for a camera and a microphone, granted without asking; for the call tests. */
export const FAKE_MEDIA = ['--use-fake-device-for-media-stream', '--use-fake-ui-for-media-stream', '--autoplay-policy=no-user-gesture-required'];
/** Trusts the development certificate of the conference stand-in on localhost; tests only. */
export const TRUST_LOCALHOST = ['--allow-insecure-localhost'];

export async function launch(extraArgs: string[] = []): Promise<Browser> {
  return chromium.launch({ executablePath: CHROMIUM, headless: true, args: [...ARGS, ...extraArgs] });
}

export async function newPage(browser: Browser, options: Parameters<Browser['newContext']>[0] = {}) {
  const context: BrowserContext = await browser.newContext({ viewport: { width: 1024, height: 720 }, locale: 'ru-RU', ...options });
  const page: Page = await context.newPage();
  return { context, page };
}

/**
 * The query-cache snapshot a browser page keeps (idb-keyval's default store, key "queryState"),
 * parsed, or null. Opens the database the way the page does, so reading never spoils it.
 */
export async function readQuerySnapshot(page: Page): Promise<any> {
  const text = await page.evaluate(
    () =>
      new Promise<string | null>((resolve) => {
        const open = indexedDB.open('keyval-store');
        open.onupgradeneeded = () => open.result.createObjectStore('keyval');
        open.onerror = () => resolve(null);
        open.onsuccess = () => {
          const db = open.result;
          const get = db.transaction('keyval', 'readonly').objectStore('keyval').get('queryState');
          get.onsuccess = () => {
            db.close();
            resolve(typeof get.result === 'string' ? get.result : null);
          };
          get.onerror = () => resolve(null);
        };
      }),
  );
  return text ? JSON.parse(text) : null;
}
