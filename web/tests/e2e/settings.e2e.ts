import { describe, expect, inject, it } from 'vitest';
import type { Page } from 'playwright-core';
import { newPage, useBrowser } from './browser';
import { control, tokensScript } from './control';

const base = inject('backendUrl');
const backend = control(base);
const suite = useBrowser({ reset: true });

type Pair = Awaited<ReturnType<typeof backend.login>>;

/** A new session of `user` on a device of that name (the backend stores it percent-encoded, as the sign-in does). */
async function loginOn(user: string, device: string): Promise<Pair> {
  const r = await fetch(`${base}/test/login`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ user, device_name: device }),
  });
  if (!r.ok) throw new Error(`login ${user}: ${r.status}`);
  return r.json();
}

/** A signed-in page (a session of its own on the backend) at `path`. */
async function openSignedIn(user: string, path = '/profile/app_settings', device = 'Этот браузер') {
  const pair = await loginOn(user, device);
  const { page, context } = await newPage(suite.browser());
  const errors: string[] = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await context.addInitScript(`if (!sessionStorage.getItem('seeded')) { sessionStorage.setItem('seeded', '1'); ${tokensScript(pair)} }`);
  await page.goto(base + path);
  return { page, context, pair, errors };
}

const settings = async (page: Page) => {
  await page.getByTestId('app-settings').waitFor();
  // the profile answer decides some rows
  await page.getByRole('switch', { name: 'На всех устройствах' }).waitFor();
};
const rowIds = (page: Page) => page.locator('[data-row]').evaluateAll((rows) => rows.map((r) => r.getAttribute('data-row')));
const profileStatus = async (token: string) => (await fetch(`${base}/api/v2/profile`, { headers: { Authorization: `Bearer ${token}` } })).status;
/** Flips a switch where a user clicks it: its visible track. */
const flip = (page: Page, name: string) => page.getByRole('switch', { name }).locator('xpath=..').locator('.react-switch-bg').click();
const dialog = (page: Page, text: string) => page.getByRole('dialog').filter({ hasText: text });

async function openDevices(page: Page) {
  await page.locator('[data-row="devices"]').click();
  const d = page.getByTestId('sessions-dialog');
  await d.getByText('Это устройство').waitFor();
  return d;
}

describe('settings in a browser', () => {
  it.each([
    ['anna_smirnova', true],
    ['maria_kuz', false],
  ])('%s sees the browser rows (ChatGPT row: %s), with no autostart, cache or update button', async (user, chatGpt) => {
    const { page, context, errors } = await openSignedIn(user);
    await settings(page);
    const expected = ['app', 'notifications', 'global-mute', 'theme', ...(chatGpt ? ['chat-gpt'] : []), 'devices', 'logout', 'delete'];
    expect((await rowIds(page)).filter((r) => r !== 'prod-api')).toEqual(expected);
    await expect.poll(() => page.locator('[data-row="app"]').textContent()).toBe('Приложениеv0.0.148');
    expect(await page.getByRole('button', { name: 'Обновить' }).count()).toBe(0);
    expect(errors).toEqual([]);
    await context.close();
  });

  it('the theme and the all-devices mute follow their switches, the mute through the server', async () => {
    const { page, context, pair } = await openSignedIn('anna_smirnova');
    await settings(page);
    await flip(page, 'Тёмная тема');
    await expect.poll(() => page.evaluate(() => document.documentElement.getAttribute('data-theme'))).toBe('dark');
    const mute = page.getByRole('switch', { name: 'На всех устройствах' });
    await flip(page, 'На всех устройствах');
    await expect.poll(() => mute.getAttribute('aria-checked')).toBe('true');
    const profile = await (await fetch(`${base}/api/v2/profile`, { headers: { Authorization: `Bearer ${pair.access_token}` } })).json();
    expect(profile.data.user.muted).toBe(true);
    await page.reload();
    await settings(page);
    expect(await page.getByRole('switch', { name: 'Тёмная тема' }).getAttribute('aria-checked')).toBe('true');
    await context.close();
  });
});

describe('leaving the account from the settings', () => {
  it('deletion and sign-out ask first; "Отмена" and a failed sign-out change nothing; "Выйти" signs out', async () => {
    const { page, context, pair } = await openSignedIn('anna_smirnova');
    await settings(page);
    await page.locator('[data-row="delete"]').click();
    const remove = dialog(page, 'Удалить аккаунт');
    await remove.getByRole('button', { name: 'Удалить' }).waitFor();
    await remove.getByRole('button', { name: 'Отмена' }).click();
    await remove.waitFor({ state: 'detached' });

    await backend.fail({ method: 'POST', path: '/api/v2/logout', status: 500 });
    await page.locator('[data-row="logout"]').click();
    // listening before the press: the refusal may come back before the click returns
    const refused = page.waitForResponse((r) => r.url().endsWith('/api/v2/logout'));
    await dialog(page, 'Выйти из аккаунта').getByRole('button', { name: 'Выйти' }).click();
    expect((await refused).status()).toBe(500);
    await dialog(page, 'Выйти из аккаунта').waitFor({ state: 'detached' });
    expect(new URL(page.url()).pathname).toBe('/profile/app_settings');
    expect(await profileStatus(pair.access_token)).toBe(200);

    await page.locator('[data-row="logout"]').click();
    // once the session has ended, the window asks nothing more with its spent tokens on its way out
    const refusedAfter: string[] = [];
    page.on('response', (r) => r.status() === 401 && refusedAfter.push(new URL(r.url()).pathname));
    await dialog(page, 'Выйти из аккаунта').getByRole('button', { name: 'Выйти' }).click();
    await expect.poll(() => page.url(), { timeout: 30000 }).toMatch(/\/oauth\/authorize\?/);
    expect(await profileStatus(pair.access_token)).toBe(401);
    expect(refusedAfter).toEqual([]);
    await context.close();
  });
});

describe('devices dialog', () => {
  it('lists this device and the others; ending one removes it and its token is refused', async () => {
    const tablet = await loginOn('anna_smirnova', 'Планшет на кухне');
    const { page, context, pair, errors } = await openSignedIn('anna_smirnova');
    await settings(page);
    const d = await openDevices(page);
    await expect.poll(() => d.getByTestId('other-session').count()).toBe(4);
    const current = d.locator('[data-session-id]').first();
    expect(await current.getAttribute('data-session-id')).toBe(pair.session_id);
    expect(await current.textContent()).toContain('Этот браузер');
    expect(await current.textContent()).toContain('в сети');
    // a name that does not decode is shown as it is
    await d.getByText('iPhone 100%').waitFor();
    await d.getByText('Pixel 7').waitFor();

    const row = d.getByTestId('other-session').filter({ hasText: 'Планшет на кухне' });
    await row.getByRole('button', { name: 'Завершить сеанс' }).click();
    const ask = dialog(page, 'Вы действительно хотите завершить этот сеанс?');
    await ask.getByText('Завершить сеанс', { exact: true }).waitFor();
    await ask.getByRole('button', { name: 'Да, завершить' }).click();
    await expect.poll(() => d.getByTestId('other-session').count()).toBe(3);
    expect(await d.getByText('Планшет на кухне').count()).toBe(0);
    expect(await profileStatus(tablet.access_token)).toBe(401);
    expect(await profileStatus(pair.access_token)).toBe(200);
    expect(errors).toEqual([]);
    await context.close();
  });

  it('"Завершить другие сеансы" ends every other session and then stays disabled', async () => {
    const { page, context, pair } = await openSignedIn('ivan_petrov');
    await settings(page);
    const d = await openDevices(page);
    await expect.poll(() => d.getByTestId('other-session').count()).toBe(3);
    await d.getByRole('button', { name: 'Завершить другие сеансы' }).click();
    const ask = dialog(page, 'Вы действительно хотите завершить все сеансы кроме текущего?');
    await ask.getByText('Завершить сеансы', { exact: true }).waitFor();
    await ask.getByRole('button', { name: 'Да, завершить' }).click();
    await expect.poll(() => d.getByRole('button', { name: 'Завершить другие сеансы' }).isDisabled()).toBe(true);
    expect(await d.getByText('Активные сеансы').count()).toBe(0);
    const left = (await backend.sessions('ivan_petrov')).sessions.map((s: { id: string }) => s.id);
    expect(left).toEqual([pair.session_id]);
    await context.close();
  });

  it('ending this device signs out cleanly: no refused request on the way, the sign-in shows', async () => {
    const { page, context, pair } = await openSignedIn('anna_smirnova');
    await settings(page);
    const d = await openDevices(page);
    const refused: string[] = [];
    page.on('response', (r) => r.status() === 401 && refused.push(r.url()));
    await d.getByRole('button', { name: 'Завершить этот сеанс' }).click();
    await dialog(page, 'Вы действительно хотите завершить этот сеанс?').getByRole('button', { name: 'Да, завершить' }).click();
    await expect.poll(() => page.url(), { timeout: 30000 }).toMatch(/\/oauth\/authorize\?/);
    expect(refused).toEqual([]);
    expect(await profileStatus(pair.access_token)).toBe(401);
    await context.close();
  });

  it('a failed ending leaves the list as it was', async () => {
    const { page, context } = await openSignedIn('anna_smirnova');
    await settings(page);
    const d = await openDevices(page);
    await expect.poll(() => d.getByTestId('other-session').count()).toBe(3);
    await backend.fail({ method: 'DELETE', path: '/api/v2/sessions/by-ids', status: 500 });
    await d.getByTestId('other-session').first().getByRole('button', { name: 'Завершить сеанс' }).click();
    const refused = page.waitForResponse((r) => r.url().includes('/api/v2/sessions/by-ids'));
    await dialog(page, 'Вы действительно хотите завершить этот сеанс?').getByRole('button', { name: 'Да, завершить' }).click();
    expect((await refused).status()).toBe(500);
    expect(await d.getByTestId('other-session').count()).toBe(3);
    expect((await backend.sessions('anna_smirnova')).sessions).toHaveLength(4);
    await backend.clearFailures();
    await context.close();
  });
});

describe('offline indicator, update and tasks pages', () => {
  it('the offline sign shows while the browser has no network and goes when it is back', async () => {
    const { page, context } = await openSignedIn('anna_smirnova', '/chats/all');
    await page.getByRole('navigation', { name: 'Навигация' }).waitFor();
    const sign = page.getByTestId('offline-indicator');
    expect(await sign.count()).toBe(0);
    await context.setOffline(true);
    await sign.waitFor();
    const box = await sign.boundingBox();
    const view = page.viewportSize()!;
    expect(box && { left: Math.round(box.x), bottom: Math.round(view.height - box.y - box.height), size: Math.round(box.width) }).toEqual({
      left: 12,
      bottom: 12,
      size: 50,
    });
    await context.setOffline(false);
    await sign.waitFor({ state: 'detached' });
    await context.close();
  });

  it('the update page shows the logo and "Пропустить" returns to the page before it', async () => {
    const { page, context } = await openSignedIn('anna_smirnova', '/contacts/personal');
    await page.getByRole('navigation', { name: 'Навигация' }).waitFor();
    await page.evaluate(() => {
      history.pushState({}, '', '/update');
      dispatchEvent(new PopStateEvent('popstate'));
    });
    await page.getByText('Доступно обновление').waitFor();
    const logo = page.getByRole('img', { name: 'Tolvek' });
    await expect.poll(() => logo.evaluate((img: HTMLImageElement) => img.complete && img.naturalWidth > 0)).toBe(true);
    expect(await logo.getAttribute('src')).toMatch(/^\/static\/media\/tolvekLogo\.[\w-]+\.png$/);
    await page.getByRole('button', { name: 'Пропустить' }).click();
    await expect.poll(() => new URL(page.url()).pathname).toBe('/contacts/personal');
    await context.close();
  });
});
