import { existsSync, statSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import type { BrowserContext, Page } from 'playwright-core';
import { readQuerySnapshot, useBrowser } from './browser';
import { chatIdByName } from './chat';

const suite = useBrowser({ reset: true });
const dist = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../dist');

describe('the built client served by the development backend', () => {
  it('loads with every mount point, also on a deep route', async () => {
    const base = suite.base();
    const { page, context, errors } = await suite.signIn('anna_smirnova');
    for (const route of ['/', '/chats/all', '/contacts/company/1']) {
      const response = await page.goto(base + route);
      expect(response?.status()).toBe(200);
      for (const id of ['root', 'calls-root', 'modal-root', 'notification-root', 'swiper-root']) {
        expect(await page.locator(`#${id}`).count(), id).toBe(1);
      }
      await page.locator('#root > *').first().waitFor();
    }
    expect(errors).toEqual([]);
    await context.close();
  });
});

/**
 * The backend is gone for this context: the client's own files still load (as they do from the
 * program's embedded files), while every request to the API is refused and the socket never opens.
 */
async function stopBackend(context: BrowserContext, base: string): Promise<() => Promise<void>> {
  const origin = new URL(base).origin;
  await context.routeWebSocket(/.*/, (ws) => ws.close({ code: 1006, reason: 'gone' }));
  const serve = async (route: Parameters<Parameters<BrowserContext['route']>[1]>[0]) => {
    const request = route.request();
    const url = new URL(request.url());
    const file = path.join(dist, path.posix.normalize(decodeURIComponent(url.pathname)));
    if (url.origin === origin && file.startsWith(dist) && existsSync(file) && statSync(file).isFile()) return route.fulfill({ path: file });
    if (url.origin === origin && request.resourceType() === 'document') return route.fulfill({ path: path.join(dist, 'index.html') });
    return route.abort('connectionrefused');
  };
  await context.route(() => true, serve);
  return async () => {
    await context.unroute(() => true, serve);
    await context.unrouteAll({ behavior: 'ignoreErrors' });
  };
}

/** The names on the chat cards now shown, top to bottom. */
async function shownChats(page: Page): Promise<string[]> {
  return page
    .getByTestId('chat-card')
    .evaluateAll((cards) =>
      cards.map((c) => `${c.getAttribute('aria-label')}: ${c.querySelector('[data-testid="chat-card-text"]')?.textContent ?? ''}`),
    );
}

const chatsEntry = (snapshot: any) => snapshot?.clientState?.queries?.find((q: any) => q.queryHash === '["get-chats","all"]');

describe('starting from the cache', () => {
  it('two starts without the backend both show the cached chat list; with the backend back the list is fresh', async () => {
    const base = suite.base();
    const { page, context, errors } = await suite.signIn('anna_smirnova');
    await page.goto(base + '/chats/all');
    await page.getByTestId('chat-card').nth(3).waitFor();
    const online = await shownChats(page);
    await expect.poll(async () => chatsEntry(await readQuerySnapshot(page))?.state?.data !== undefined, { timeout: 30000 }).toBe(true);
    await page.close(); // the user quits

    const restart = await stopBackend(context, base);
    for (const start of [1, 2]) {
      const offline = await context.newPage();
      offline.on('pageerror', (e) => errors.push(e.message));
      const startedAt = Date.now();
      await offline.goto(base + '/chats/all');
      await offline.getByTestId('chat-card').nth(3).waitFor();
      expect(await shownChats(offline), `offline start ${start}`).toEqual(online);
      // the refresh a second after the restore fails; the snapshot written after it still holds the list
      await expect
        .poll(async () => (await readQuerySnapshot(offline))?.timestamp > startedAt + 1000, { timeout: 30000 })
        .toBe(true);
      await expect.poll(async () => await shownChats(offline)).toEqual(online);
      const entry = chatsEntry(await readQuerySnapshot(offline));
      expect(entry?.state?.status, `snapshot after offline start ${start}`).toBe('success');
      expect(entry.state.data.pages[0].data.data.length).toBeGreaterThan(3);
      expect(await offline.getByText('Чатов пока нет').count()).toBe(0);
      await offline.close();
    }

    // meanwhile someone wrote to a chat of the list; once the backend is back the start shows it
    const hike = await chatIdByName(base, 2, 'Поход на Эльбрус 🏔');
    const text = `Снова на связи ${Date.now()}`;
    await suite.api().as(2, 'send', { chat_id: hike, text });
    await restart();
    const back = await context.newPage();
    back.on('pageerror', (e) => errors.push(e.message));
    await back.goto(base + '/chats/all');
    await back.getByTestId('chat-card').filter({ hasText: text }).waitFor({ timeout: 30000 });
    expect(errors).toEqual([]);
    await context.close();
  }, 180000);
});
