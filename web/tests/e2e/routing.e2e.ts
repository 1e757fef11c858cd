import { describe, expect, inject, it } from 'vitest';
import type { Page } from 'playwright-core';
import { newPage, useBrowser } from './browser';
import { control } from './control';

const base = () => inject('backendUrl');
const suite = useBrowser();

type Viewer = { id: number; nickname: string | null };
const IVAN: Viewer = { id: 1, nickname: 'ivan' };

/** A page whose profile request answers with `profile` (or never, with null). */
async function openPage(opts: { viewer?: Viewer | null; profile?: Viewer | null; size?: { width: number; height: number } } = {}) {
  const { page, context } = await newPage(suite.browser(), opts.size ? { viewport: opts.size } : {});
  const errors: string[] = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.route('**/api/v2/profile', (route) => {
    if (opts.profile === null) return; // left hanging: the page sees no answer
    const user = opts.profile ?? opts.viewer ?? IVAN;
    return route.fulfill({ json: { data: { user, session: { id: 's1', is_current: true }, companies: [] } } });
  });
  await page.goto(base() + '/health');
  let tokens: { access_token: string; refresh_token: string } | undefined;
  if (opts.viewer !== undefined && opts.viewer !== null) {
    // a real pair, so that the calls the page makes besides the profile are answered
    tokens = await login('ivan_petrov');
    await page.evaluate(
      ({ viewer, tokens }) => localStorage.setItem('viewer_storage', JSON.stringify({ tokens, viewer, session: { id: 's1' } })),
      { viewer: opts.viewer, tokens },
    );
  }
  return { page, context, errors, tokens };
}

const path = (page: Page) => new URL(page.url()).pathname;
// client-side moves fire no load event: watch the address itself
const waitForPath = (page: Page, p: string) => expect.poll(() => path(page), { timeout: 10000 }).toBe(p);

describe('routes in a browser', () => {
  it.each([
    ['/', '/chats/all'],
    ['/chats', '/chats/all'],
    ['/main', '/chats/all'],
    ['/callback', '/chats/all'],
    ['/no/such/page', '/chats/all'],
    ['/contacts', '/contacts/personal'],
    ['/warning/server', '/chats/all'],
    ['/filling_profile', '/chats/all'],
  ])('a signed-in window at %s ends at %s', async (from, to) => {
    const { page, context, errors } = await openPage({ viewer: IVAN });
    await page.goto(base() + from);
    await waitForPath(page, to);
    await page.getByRole('navigation', { name: 'Навигация' }).waitFor();
    expect(errors).toEqual([]);
    await context.close();
  });

  it.each([
    ['/chats/all/chat/1', 'Завтра в 10:00 планёрка'],
    ['/chats/company/7/chat_gpt', 'Напишите, чтобы получить ответ на ваш вопрос'],
    ['/contacts/company/3/department/4/employee/999', 'Сотрудник не найден'],
    ['/profile/app_settings', 'Удалить аккаунт'],
    ['/tasks', 'Раздел находится в разработке'],
    ['/filling_profile/step2', 'Введите имя и фамилию'],
  ])('%s shows its page', async (at, text) => {
    const { page, context } = await openPage({ viewer: IVAN });
    await page.goto(base() + at);
    await page.getByText(text).waitFor();
    expect(path(page)).toBe(at);
    await context.close();
  });

  it('a page is fetched the first time it is shown, not before', async () => {
    const { page, context } = await openPage({ viewer: IVAN });
    const chunks: string[] = [];
    page.on('request', (r) => {
      const m = /\/static\/js\/([\w-]+)\.[\w-]+\.chunk\.js$/.exec(r.url());
      if (m) chunks.push(m[1]);
    });
    await page.goto(base() + '/chats/all');
    await page.getByTestId('chats-page').waitFor();
    expect(chunks).toContain('chats');
    expect(chunks).not.toContain('contacts');
    await page.getByRole('navigation', { name: 'Навигация' }).getByRole('button', { name: 'Контакты' }).click();
    await page.getByRole('heading', { name: 'Контакты' }).waitFor();
    expect(chunks).toContain('contacts');
    await context.close();
  });

  it('dates are written in Russian', async () => {
    const { page, context } = await openPage({ viewer: IVAN });
    await page.goto(base() + '/chats/all');
    // the chat cards' dates: a weekday within the week, a day and month before it
    await page.getByTestId('chat-card-date').first().waitFor();
    const dates = (await page.getByTestId('chat-card-date').allTextContents()).filter((d) => !/^\d{1,2}:\d{2}$/.test(d));
    expect(dates.length).toBeGreaterThan(0);
    for (const d of dates) {
      expect(d).toMatch(/^(пн|вт|ср|чт|пт|сб|вс|\d{1,2} (января|февраля|марта|апреля|мая|июня|июля|августа|сентября|октября|ноября|декабря)|\d{2}\.\d{2}\.\d{4})$/);
    }
    await context.close();
  });

  it('in a browser the body is at most 1200 px wide and centred, and drops never open the file', async () => {
    const { page, context } = await openPage({ viewer: IVAN });
    const logs: string[] = [];
    page.on('console', (m) => logs.push(m.text()));
    await page.goto(base() + '/chats/all');
    await page.getByRole('navigation', { name: 'Навигация' }).waitFor();
    const body = await page.evaluate(() => {
      const style = getComputedStyle(document.body);
      const drop = new Event('drop', { cancelable: true });
      const over = new Event('dragover', { cancelable: true, bubbles: true });
      window.dispatchEvent(drop);
      document.body.dispatchEvent(over);
      return { maxWidth: style.maxWidth, border: style.borderLeftWidth, drop: drop.defaultPrevented, over: over.defaultPrevented };
    });
    expect(body).toEqual({ maxWidth: '1200px', border: '2px', drop: true, over: true });
    expect(logs).toContain(`clientBaseURL:  ${base()}`);
    await context.close();
  });

  it('without a token every path leads to the sign-in, and the size gate stays quiet', async () => {
    const { page, context } = await openPage({ size: { width: 400, height: 400 } });
    const seen: string[] = [];
    page.on('framenavigated', (f) => f === page.mainFrame() && seen.push(new URL(f.url()).pathname));
    await page.goto(base() + '/contacts/personal');
    await expect.poll(() => page.url(), { timeout: 30000 }).toMatch(/\/oauth\/authorize\?/);
    expect(seen).not.toContain('/warning/size');
    await context.close();
  });
});

describe('the gates', () => {
  it.each([
    ['too narrow', { width: 440, height: 600 }],
    ['too low', { width: 800, height: 460 }],
  ])('a window %s shows the size warning and returns when it grows', async (_n, small) => {
    const { page, context } = await openPage({ viewer: IVAN });
    await page.goto(base() + '/contacts/personal');
    await page.getByRole('heading', { name: 'Контакты' }).waitFor();
    await page.setViewportSize(small);
    await waitForPath(page, '/warning/size');
    await page.getByText('минимальная ширина: 450px').waitFor();
    await page.getByText('минимальная высота: 470px').waitFor();
    await page.setViewportSize({ width: 460, height: 600 });
    await waitForPath(page, '/contacts/personal');
    await page.getByRole('heading', { name: 'Контакты' }).waitFor();
    await context.close();
  });

  it('dragging an edge below and above the floor many times ends on the page the user was on', async () => {
    const { page, context } = await openPage({ viewer: IVAN });
    await page.goto(base() + '/contacts/personal');
    await page.getByRole('heading', { name: 'Контакты' }).waitFor();
    const before = await page.evaluate(() => history.length);
    for (let round = 0; round < 3; round++) {
      // a drag passes through many sizes on each side of the floor
      for (const width of [449, 440, 430, 420]) await page.setViewportSize({ width, height: 600 });
      await waitForPath(page, '/warning/size');
      for (const width of [451, 470, 500]) await page.setViewportSize({ width, height: 600 });
      await waitForPath(page, '/contacts/personal');
    }
    await page.getByRole('heading', { name: 'Контакты' }).waitFor();
    // one entry for the warning, reused by every visit
    expect(await page.evaluate(() => history.length)).toBe(before + 1);
    await context.close();
  });

  it('a section whose code fails to load says so and offers "Повторить", which brings it', async () => {
    const { page, context } = await openPage({ viewer: IVAN });
    // the section's code cannot be fetched until the network is back
    let networkBack = false;
    await page.route(/\/static\/js\/contacts\.[^/]*\.chunk\.js$/, (route) => (networkBack ? route.continue() : route.abort('connectionreset')));
    await page.goto(base() + '/chats/all');
    await page.getByRole('navigation', { name: 'Навигация' }).waitFor();
    await page.getByRole('navigation', { name: 'Навигация' }).getByRole('button', { name: 'Контакты' }).click();
    const failure = page.getByRole('alert');
    await failure.getByText('Не удалось открыть раздел').waitFor();
    // the rest of the window stays usable
    await page.getByRole('navigation', { name: 'Навигация' }).waitFor();
    networkBack = true;
    await failure.getByRole('button', { name: 'Повторить' }).click();
    await page.getByRole('heading', { name: 'Контакты' }).waitFor();
    expect(await page.getByRole('alert').count()).toBe(0);
    await context.close();
  });

  it('a viewer without a nickname is sent to the profile filling, wherever it starts', async () => {
    const { page, context } = await openPage({ viewer: { id: 2, nickname: null } });
    for (const from of ['/chats/all', '/profile']) {
      await page.goto(base() + from);
      await waitForPath(page, '/filling_profile');
      await page.getByText('Придумайте никнейм').waitFor();
    }
    await context.close();
  });

  it('a profile answer without a nickname sends a stored viewer to the profile filling', async () => {
    const { page, context } = await openPage({ viewer: IVAN, profile: { id: 1, nickname: '' } });
    await page.goto(base() + '/contacts/personal');
    await waitForPath(page, '/filling_profile');
    await context.close();
  });

  it('a call window is not taken over by the profile filling', async () => {
    const { page, context } = await openPage({ viewer: { id: 2, nickname: null } });
    const at = '/call/room/' + encodeURIComponent(JSON.stringify({ roomId: 'abc', avatar: '|storage|a.jpg' }));
    await page.goto(base() + at);
    await page.getByTestId('call-page').waitFor();
    expect(path(page)).toBe(at);
    await context.close();
  });
});

/** Reads the browser's query-cache snapshot, as the persister stores it. */
const readSnapshot = (page: Page) =>
  page.evaluate(
    () =>
      new Promise<string | undefined>((resolve, reject) => {
        const open = indexedDB.open('keyval-store');
        open.onupgradeneeded = () => open.result.createObjectStore('keyval');
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const get = open.result.transaction('keyval').objectStore('keyval').get('queryState');
          get.onsuccess = () => resolve(get.result);
          get.onerror = () => reject(get.error);
        };
      }),
  );

const writeSnapshot = (page: Page, text: string) =>
  page.evaluate(
    (value) =>
      new Promise<void>((resolve, reject) => {
        const open = indexedDB.open('keyval-store');
        open.onupgradeneeded = () => open.result.createObjectStore('keyval');
        open.onsuccess = () => {
          const tx = open.result.transaction('keyval', 'readwrite');
          tx.objectStore('keyval').put(value, 'queryState');
          tx.oncomplete = () => resolve();
          tx.onerror = () => reject(tx.error);
        };
      }),
    text,
  );

/** A real token pair of a demo user from the backend's test surface. */
async function login(user: string) {
  const { access_token, refresh_token } = await control(base()).login(user);
  return { access_token, refresh_token };
}

/** A page holding only the tokens, as right after the sign-in; the profile comes from the backend. */
const signedInPage = (user: string) => suite.signIn(user);

describe('against the development backend', () => {
  it('a fresh sign-in waits for the profile, then shows the app; the cache outlives a reload', async () => {
    const { page, context, errors } = await signedInPage('anna_smirnova');
    await page.goto(base() + '/contacts/personal');
    await page.getByRole('navigation', { name: 'Навигация' }).waitFor();
    expect(await page.getByText('Войти').count()).toBe(0);
    await expect.poll(() => readSnapshot(page), { timeout: 10000 }).toContain('anna_smirnova');

    // the next start shows the cached profile before the backend answers
    await page.route('**/api/v2/profile', () => {});
    await page.reload();
    await page.getByRole('navigation', { name: 'Навигация' }).waitFor();
    expect(errors).toEqual([]);
    await context.close();
  });

  it('a first sign-in without a nickname goes to the profile filling', async () => {
    const { page, context } = await signedInPage('+79161110010');
    await page.goto(base() + '/chats/all');
    await waitForPath(page, '/filling_profile');
    await context.close();
  });
});

describe('the query cache in a browser', () => {
  it('survives a reload: the restored profile shows before any answer arrives', async () => {
    const { page, context, tokens } = await openPage({ viewer: IVAN, profile: { id: 1, nickname: 'ivan-from-server' } });
    await page.goto(base() + '/chats/all');
    await page.getByRole('navigation', { name: 'Навигация' }).waitFor();
    await expect.poll(() => readSnapshot(page), { timeout: 10000 }).toContain('ivan-from-server');
    const snapshot = JSON.parse((await readSnapshot(page))!);
    expect(snapshot.buster).toBe('');
    const keys = snapshot.clientState.queries.map((q: { queryKey: unknown[] }) => q.queryKey);
    expect(keys).toContainEqual(['get-viewer']);
    expect(keys.filter((k: unknown[]) => JSON.stringify(k).includes('files'))).toEqual([]);
    expect(JSON.stringify(snapshot)).not.toContain(tokens!.access_token);

    // from now on the backend never answers the profile
    await page.unrouteAll({ behavior: 'ignoreErrors' });
    await page.route('**/api/v2/profile', () => {});
    await page.reload();
    await page.getByRole('navigation', { name: 'Навигация' }).waitFor();
    await context.close();
  });

  it('a damaged snapshot is discarded and the page starts as usual', async () => {
    const { page, context, errors } = await openPage({ viewer: IVAN, profile: null });
    await writeSnapshot(page, '{"timestamp": 1, "clientSta');
    await page.goto(base() + '/contacts/personal');
    await page.getByRole('heading', { name: 'Контакты' }).waitFor();
    await expect.poll(() => readSnapshot(page)).toBeUndefined();
    expect(errors).toEqual([]);
    await context.close();
  });
});

describe('pages fetched on demand', () => {
  it('the previous screen stays while the next page is fetched', async () => {
    const { page, context } = await openPage({ viewer: IVAN });
    let release!: () => void;
    const held = new Promise<void>((r) => (release = r));
    await page.route(/\/static\/js\/contacts\.[^/]+\.chunk\.js$/, async (route) => {
      await held;
      await route.continue();
    });
    await page.goto(base() + '/chats/all');
    await page.getByTestId('chats-page').waitFor();
    await page.getByRole('navigation', { name: 'Навигация' }).getByRole('button', { name: 'Контакты' }).click();
    await expect.poll(() => path(page), { timeout: 10000 }).toMatch(/^\/contacts/);
    expect(await page.getByTestId('chats-page').isVisible()).toBe(true);
    release();
    await page.getByRole('heading', { name: 'Контакты' }).waitFor();
    expect(await page.getByTestId('chats-page').count()).toBe(0);
    await context.close();
  });
});
