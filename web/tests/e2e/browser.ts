import { afterAll, beforeAll, beforeEach, inject } from 'vitest';
import { chromium, type Browser, type BrowserContext, type Page } from 'playwright-core';
import { startBackend, type Backend } from './backend';
import { control, tokensScript } from './control';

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

/** A browser with windows on the X display `display`, for what only the browser's own window does. */
export async function launchOnDisplay(display: string, extraArgs: string[] = []): Promise<Browser> {
  return chromium.launch({ executablePath: CHROMIUM, headless: false, args: [...ARGS, '--window-position=0,0', ...extraArgs], env: { ...process.env, DISPLAY: display } });
}

export type ContextOptions = Parameters<Browser['newContext']>[0];

export async function newPage(browser: Browser, options: ContextOptions = {}) {
  const context: BrowserContext = await browser.newContext({ viewport: { width: 1024, height: 720 }, locale: 'ru-RU', ...options });
  const page: Page = await context.newPage();
  return { context, page };
}

export type SignedIn = {
  page: Page;
  context: BrowserContext;
  /** the page's uncaught errors */
  errors: string[];
  tokens: Awaited<ReturnType<ReturnType<typeof control>['login']>>;
};

/**
 * A page signed in as `user` with a session of its own: the tokens go straight into storage at the
 * backend's origin, for tests not about the sign-in itself. A new context, or a new page of `options.context`.
 */
export async function signIn(
  browser: Browser,
  base: string,
  user: number | string,
  options: ContextOptions & { context?: BrowserContext } = {},
): Promise<SignedIn> {
  const { context: shared, ...contextOptions } = options;
  const tokens = await control(base).login(user);
  const { page, context } = shared ? { page: await shared.newPage(), context: shared } : await newPage(browser, contextOptions);
  const errors: string[] = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(base + '/health');
  await page.evaluate(tokensScript(tokens));
  return { page, context, errors, tokens };
}

export interface Suite {
  /** the file's browser, there from its first test on */
  browser(): Browser;
  /** the backend's origin */
  base(): string;
  /** the backend's test surface */
  api(): ReturnType<typeof control>;
  signIn(user: number | string, options?: Parameters<typeof signIn>[3]): Promise<SignedIn>;
}

/**
 * One browser for the test file, launched before its tests and closed after them, against the run's
 * backend or, with `ownBackend` (for files whose changes must not reach the others), one of its own.
 * `reset` puts the backend's demo data back before each test, `clearFailures` drops its failure rules.
 */
export function useBrowser(options: { args?: string[]; ownBackend?: boolean; reset?: boolean; clearFailures?: boolean } = {}): Suite {
  const shared = options.ownBackend ? undefined : inject('backendUrl');
  let browser: Browser | undefined;
  let backend: Backend | undefined;
  let api = shared === undefined ? undefined : control(shared);
  const ready = <T>(value: T | undefined, what: string): T => {
    if (value === undefined) throw new Error(`the ${what} is there from the file's first test on`);
    return value;
  };
  beforeAll(async () => {
    // both are started at once; whichever started is stopped again if the other did not
    const [b, br] = await Promise.allSettled([options.ownBackend ? startBackend() : Promise.resolve(undefined), launch(options.args)]);
    if (b.status === 'fulfilled') backend = b.value;
    if (br.status === 'fulfilled') browser = br.value;
    if (b.status === 'rejected') throw b.reason;
    if (br.status === 'rejected') throw br.reason;
    if (backend) api = control(backend.url);
  });
  afterAll(async () => {
    await browser?.close();
    await backend?.stop();
  });
  const suite: Suite = {
    browser: () => ready(browser, 'browser'),
    base: () => shared ?? ready(backend, 'backend').url,
    api: () => ready(api, 'backend'),
    signIn: (user, signInOptions) => signIn(suite.browser(), suite.base(), user, signInOptions),
  };
  if (options.reset || options.clearFailures) {
    beforeEach(async () => {
      if (options.reset) await suite.api().reset();
      if (options.clearFailures) await suite.api().clearFailures();
    });
  }
  return suite;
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
