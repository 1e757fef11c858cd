import { describe, expect, inject, it } from 'vitest';
import type { Page } from 'playwright-core';
import { newPage, readQuerySnapshot, useBrowser } from './browser';
import { control } from './control';

const base = inject('backendUrl');
const backend = control(base);
const suite = useBrowser({ reset: true });

/**
 * Waits until the window is at an address. The sign-in moves the window on by itself, often
 * before the previous load has ended, so a load that is cut short is not a failure here.
 */
async function waitForAddress(page: Page, address: RegExp) {
  await expect.poll(() => page.url(), { timeout: 30000 }).toMatch(address);
  await page.waitForLoadState('domcontentloaded').catch(() => {});
}

/** Watches the console so that no secret of the sign-in is ever printed. */
function consoleOf(page: Page) {
  const lines: string[] = [];
  page.on('console', (m) => lines.push(m.text()));
  return lines;
}

async function signInAs(page: Page, name: RegExp) {
  await page.goto(base + '/');
  await waitForAddress(page, /\/oauth\/authorize\?/);
  await page.getByRole('button', { name }).click();
  await waitForAddress(page, /\/chats\/all$/);
  await page.getByRole('navigation', { name: 'Навигация' }).waitFor();
}

describe('sign-in through the backend page', () => {
  it('lands a new user on the chat list with the navigation bar, and a reload keeps the session', async () => {
    const { page, context } = await newPage(suite.browser());
    const printed = consoleOf(page);
    await page.goto(base + '/');
    await waitForAddress(page, /\/oauth\/authorize\?/);
    const authorize = new URL(page.url());
    expect(authorize.searchParams.get('client_id')).toBe('7');
    expect(authorize.searchParams.get('redirect_uri')).toBe(`${base}/callback`);
    expect(authorize.searchParams.get('code_challenge_method')).toBe('S256');
    await page.getByRole('button', { name: /Анна Смирнова/ }).click();
    await waitForAddress(page, /\/chats\/all$/);
    const nav = page.getByRole('navigation', { name: 'Навигация' });
    // the app shows once the profile has answered
    await nav.getByRole('button', { name: 'Выйти' }).waitFor();
    // the unread badge sits inside the "Сообщения" item
    const items = (await nav.getByRole('button').allTextContents()).map((t) => t.replace(/\d+\+?$/, ''));
    expect(items).toEqual(['Контакты', 'Сообщения', 'Профиль', 'Выйти']);

    const stored = await page.evaluate(() => JSON.parse(localStorage.getItem('viewer_storage') ?? '{}'));
    expect(stored.tokens.access_token).toBeTruthy();
    expect(await page.evaluate(() => sessionStorage.getItem('sign_in_attempt'))).toBeNull();
    for (const line of printed) {
      expect(line).not.toContain(stored.tokens.access_token);
      expect(line).not.toContain(stored.tokens.refresh_token);
    }

    await page.reload();
    await nav.waitFor();
    expect(page.url()).toMatch(/\/chats\/all$/);
    await context.close();
  });

  it('refreshes an expired access token without the user noticing', async () => {
    const { page, context } = await newPage(suite.browser());
    await signInAs(page, /Анна Смирнова/);
    const before = await page.evaluate(() => JSON.parse(localStorage.getItem('viewer_storage')!).tokens);
    // the page is left first: a refresh cut off by the reload would spend the token unseen
    await page.goto(base + '/health');
    await backend.expireTokens(1);
    await page.goto(base + '/chats/all');
    await page.getByRole('navigation', { name: 'Навигация' }).waitFor();
    await expect
      .poll(async () => page.evaluate(() => JSON.parse(localStorage.getItem('viewer_storage')!).tokens.access_token))
      .not.toBe(before.access_token);
    expect(page.url()).toMatch(/\/chats\/all$/);
    await context.close();
  });

  it('starts again when the return carries a foreign state', async () => {
    const { page, context } = await newPage(suite.browser());
    await page.goto(base + '/');
    await waitForAddress(page, /\/oauth\/authorize\?/);
    const firstState = new URL(page.url()).searchParams.get('state');
    await page.goto(`${base}/callback?code=forged&state=not-ours`);
    await waitForAddress(page, /\/oauth\/authorize\?/);
    const secondState = new URL(page.url()).searchParams.get('state');
    expect(secondState).not.toBe(firstState);
    expect((await page.evaluate(() => localStorage.getItem('viewer_storage'))) ?? '').not.toMatch(/access_token/);
    await context.close();
  });

  it('offers a way to try again when the exchange fails', async () => {
    const { page, context } = await newPage(suite.browser());
    await backend.fail({ method: 'POST', path: '/oauth/token', status: 500, count: 1 });
    await page.goto(base + '/');
    await waitForAddress(page, /\/oauth\/authorize\?/);
    await page.getByRole('button', { name: /Анна Смирнова/ }).click();
    await page.getByRole('alert').getByText('Не удалось войти').waitFor();
    await page.getByRole('button', { name: 'Попробовать снова' }).click();
    await waitForAddress(page, /\/oauth\/authorize\?/);
    await page.getByRole('button', { name: /Анна Смирнова/ }).click();
    await waitForAddress(page, /\/chats\/all$/);
    await context.close();
  });
});

describe('sign-out', () => {
  it('returns to the sign-in, and the next user sees nothing of the first', async () => {
    const { page, context } = await newPage(suite.browser());
    await signInAs(page, /Анна Смирнова/);
    // her session is what only her account's cache can hold (her name is in other people's chats too)
    const annaSession = await page.evaluate(() => JSON.parse(localStorage.getItem('viewer_storage')!).session?.id);
    expect(annaSession).toBeTruthy();
    const nav = page.getByRole('navigation', { name: 'Навигация' });
    await nav.getByRole('button', { name: 'Выйти' }).click();
    await page.getByText('Выйти из аккаунта').waitFor();
    await page.locator('#modal-root').getByRole('button', { name: 'Выйти' }).click();
    await waitForAddress(page, /\/oauth\/authorize\?/);
    const stored = await page.evaluate(() => localStorage.getItem('viewer_storage'));
    expect(stored ?? '').not.toMatch(/access_token|anna_smirnova/);
    // the cache snapshot of the account is gone with it
    expect(await readQuerySnapshot(page)).toBeNull();

    await page.getByRole('button', { name: /Иван Петров/ }).click();
    await waitForAddress(page, /\/chats\/all$/);
    const viewer = () => page.evaluate(() => JSON.parse(localStorage.getItem('viewer_storage')!).viewer ?? null);
    await expect.poll(async () => (await viewer())?.nickname, { timeout: 10000 }).toBe('ivan_petrov');
    // what the window keeps for its next start is the new account's, and only that
    const ivan = (await viewer()).id;
    await expect.poll(async () => (await readQuerySnapshot(page))?.owner, { timeout: 10000 }).toBe(ivan);
    const snapshot = await readQuerySnapshot(page);
    const viewers = snapshot.clientState.queries.filter((q: any) => q.queryKey[0] === 'get-viewer').map((q: any) => q.state.data?.data?.data?.user?.id);
    expect(viewers).toEqual([ivan]);
    expect(JSON.stringify(snapshot)).not.toContain(annaSession);
    await context.close();
  });

  it('keeps the user signed in when the server refuses the sign-out', async () => {
    const { page, context } = await newPage(suite.browser());
    await signInAs(page, /Анна Смирнова/);
    await backend.fail({ method: 'POST', path: '/api/v2/logout', status: 500, count: 1 });
    const nav = page.getByRole('navigation', { name: 'Навигация' });
    await nav.getByRole('button', { name: 'Выйти' }).click();
    await page.locator('#modal-root').getByRole('button', { name: 'Выйти' }).click();
    await page.waitForTimeout(300);
    expect(page.url()).toMatch(/\/chats\/all$/);
    expect(await page.evaluate(() => localStorage.getItem('viewer_storage'))).toMatch(/access_token/);
    await context.close();
  });
});

describe('stored values that cannot be used', () => {
  it.each([
    ['an object as the access token', { tokens: { access_token: { a: 1 }, refresh_token: 'r' } }],
    ['a number as the access token', { tokens: { access_token: 42, refresh_token: 'r' } }],
    ['a text as the token pair', { tokens: 'abc', viewer: { id: 1, nickname: 'anna_smirnova' } }],
    ['a list as the token pair', { tokens: ['a', 'b'] }],
    ['a number as the refresh token', { tokens: { access_token: 'abc', refresh_token: 7 }, viewer: { id: 1 } }],
    ['a text that is not JSON', '{"tokens": {"access_token": '],
    ['a viewer that is a number beside no tokens', { viewer: 5, session: 'x' }],
  ])('%s count as signed out and lead to the sign-in', async (_name, stored) => {
    const { page, context } = await newPage(suite.browser());
    const errors: string[] = [];
    page.on('pageerror', (e) => errors.push(e.message));
    await page.goto(base + '/health');
    await page.evaluate((value) => localStorage.setItem('viewer_storage', typeof value === 'string' ? value : JSON.stringify(value)), stored);
    await page.goto(base + '/');
    await waitForAddress(page, /\/oauth\/authorize\?/);
    // and the sign-in from there works as usual
    await page.getByRole('button', { name: /Анна Смирнова/ }).click();
    await waitForAddress(page, /\/chats\/all$/);
    await page.getByRole('navigation', { name: 'Навигация' }).waitFor();
    expect(errors).toEqual([]);
    await context.close();
  });
});
