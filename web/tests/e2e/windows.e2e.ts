// Several windows of one session: two pages of one browser context share local storage and
// IndexedDB like the program's windows do, against the development backend's real token rotation.
import { describe, expect, inject, it } from 'vitest';
import type { BrowserContext, Page } from 'playwright-core';
import { newPage, readQuerySnapshot, useBrowser } from './browser';
import { control } from './control';

const base = inject('backendUrl');
const backend = control(base);
const suite = useBrowser({ reset: true });

const nav = (page: Page) => page.getByRole('navigation', { name: 'Навигация' });
const storedTokens = (page: Page) => page.evaluate(() => JSON.parse(localStorage.getItem('viewer_storage') ?? '{}').tokens ?? null);
const storedViewer = (page: Page) => page.evaluate(() => JSON.parse(localStorage.getItem('viewer_storage') ?? '{}').viewer ?? null);

/** Two windows of one context, signed in as one user, both showing the app. */
async function twoWindows(user: string): Promise<{ context: BrowserContext; a: Page; b: Page }> {
  const { context, page: a } = await suite.signIn(user);
  const b = await context.newPage();
  for (const page of [a, b]) {
    await page.goto(base + '/chats/all');
    await nav(page).getByRole('button', { name: 'Выйти' }).waitFor();
  }
  return { context, a, b };
}

describe('two windows of one session', () => {
  it('both keep working when their access token expires at once: one refresh, nobody signed out', async () => {
    const { context, a, b } = await twoWindows('anna_smirnova');
    const before = await storedTokens(a);
    // the windows close their pages first, so no request of an old page takes part
    for (const page of [a, b]) await page.goto(base + '/health');
    await backend.expireTokens('anna_smirnova');

    // Hold the first refresh until the other window has met its own 401, so both are in it together.
    let otherMet401!: () => void;
    const overlap = new Promise<void>((r) => (otherMet401 = r));
    const refreshes: string[] = [];
    let first = true;
    await context.route('**/api/v2/oauth/token', async (route) => {
      refreshes.push(route.request().postDataJSON()?.refresh_token);
      if (first) {
        first = false;
        await overlap;
      }
      await route.continue();
    });
    const watch = (page: Page) =>
      page.on('response', (r) => {
        if (r.status() === 401 && r.url().includes('/api/v2/profile')) otherMet401();
      });
    watch(b);
    // both windows open the app again at once, and in the end each gets its profile
    const answered = [a, b].map((page) =>
      page.waitForResponse((r) => r.url().endsWith('/api/v2/profile') && r.status() === 200, { timeout: 30000 }),
    );
    await Promise.all([a.goto(base + '/chats/all'), b.goto(base + '/chats/all')]);
    await Promise.all(answered);
    for (const page of [a, b]) {
      await nav(page).getByRole('button', { name: 'Выйти' }).waitFor();
      expect(page.url()).toMatch(/\/chats\/all$/);
    }
    const after = await storedTokens(b);
    expect(after.access_token).not.toBe(before.access_token);
    expect(after.refresh_token).not.toBe(before.refresh_token);
    // the spent refresh token went out once only
    expect(refreshes.filter((t) => t === before.refresh_token)).toHaveLength(1);
    // and the new pair works for the second window too
    await b.reload();
    await nav(b).getByRole('button', { name: 'Выйти' }).waitFor();
    expect(b.url()).toMatch(/\/chats\/all$/);
    await context.close();
  });

  it('signing out in one window leaves no cache of the account behind, whatever the other window was doing', async () => {
    const { context, a, b } = await twoWindows('anna_smirnova');
    const anna = await storedViewer(a);
    expect(anna?.id).toBeTruthy();
    // her session is what only her account's cache can hold (her name is in other people's chats too)
    const annaSession = await a.evaluate(() => JSON.parse(localStorage.getItem('viewer_storage')!).session?.id);
    expect(annaSession).toBeTruthy();
    await nav(a).getByRole('button', { name: 'Выйти' }).click();
    await a.getByText('Выйти из аккаунта').waitFor();
    // the other window changes its cache right before: its write would land a second later
    await b.goto(base + '/contacts/personal');
    await a.locator('#modal-root').getByRole('button', { name: 'Выйти' }).click();
    // once both have left their pages, no write of theirs can come any more
    for (const page of [a, b]) await expect.poll(() => page.url(), { timeout: 30000 }).toMatch(/\/oauth\/authorize\?/);
    expect(await readQuerySnapshot(a)).toBeNull();
    expect((await a.evaluate(() => localStorage.getItem('viewer_storage'))) ?? '').not.toMatch(/access_token|anna_smirnova/);

    // the next account starts from nothing of the first
    await b.close();
    await a.getByRole('button', { name: /Иван Петров/ }).click();
    await expect.poll(() => a.url(), { timeout: 30000 }).toMatch(/\/chats\/all$/);
    await expect.poll(async () => (await storedViewer(a))?.nickname, { timeout: 10000 }).toBe('ivan_petrov');
    const ivanId = (await storedViewer(a)).id;
    await expect.poll(async () => (await readQuerySnapshot(a))?.owner, { timeout: 10000 }).toBe(ivanId);
    const snapshot = await readQuerySnapshot(a);
    const viewers = snapshot.clientState.queries.filter((q: any) => q.queryKey[0] === 'get-viewer').map((q: any) => q.state.data?.data?.data?.user?.id);
    expect(viewers).toEqual([ivanId]);
    expect(JSON.stringify(snapshot)).not.toContain(annaSession);
    await context.close();
  });
});
