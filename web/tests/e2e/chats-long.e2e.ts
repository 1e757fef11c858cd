import { beforeAll, describe, expect, it } from 'vitest';
import { useBrowser } from './browser';

// A viewer with 400 chats, on a backend of this file's own: the list far off screen is skipped by
// the browser, and must still behave as one long list.

const { base, api, signIn } = useBrowser({ ownBackend: true });

beforeAll(() => api().reset('many-chats'));

describe('a list of several hundred chats', () => {
  it('pages in to its end, and the scroll bar holds still as one scrolls through it again', async () => {
    const { page, context, errors } = await signIn('many_chats', { viewport: { width: 1200, height: 720 } });
    await page.goto(`${base()}/chats/all`);
    const list = page.getByTestId('chats-list');
    await list.locator('[data-testid="chat-card"]').first().waitFor();
    // to the end, a page at a time
    await list.evaluate(
      (el) =>
        new Promise<void>((resolve) => {
          const step = () => {
            el.scrollTop = el.scrollHeight;
            if (el.getAttribute('data-more') === 'false' && el.getAttribute('aria-busy') === 'false') resolve();
            else requestAnimationFrame(step);
          };
          step();
        }),
    );
    const count = () => list.locator('[data-testid="chat-card"]').count();
    // the last page comes in a few cards a frame
    await expect.poll(count, { timeout: 10_000 }).toBe(400);
    const ids = await list.locator('[data-testid="chat-card"]').evaluateAll((els) => els.map((e) => e.getAttribute('data-chat-id')));
    expect(ids).toHaveLength(400);
    expect(new Set(ids).size).toBe(400);

    // away and back: the whole list is drawn at once, and the browser has never laid out most of it
    for (const tab of ['Личные', 'Все']) {
      await page.getByRole('tab', { name: tab }).click();
      await page.getByRole('tab', { name: tab, selected: true }).waitFor();
    }
    await expect.poll(count, { timeout: 10_000 }).toBe(400);

    // from the top to the end a screenful at a time: cards skipped off screen stand in at their height
    const heights = await list.evaluate(async (el) => {
      const frame = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
      const seen: number[] = [];
      for (let at = 0; ; at += el.clientHeight) {
        el.scrollTop = at;
        await frame();
        seen.push(el.scrollHeight);
        if (el.scrollTop >= el.scrollHeight - el.clientHeight) return seen;
      }
    });
    expect(heights.length).toBeGreaterThan(20);
    expect(new Set(heights).size).toBe(1);
    expect(errors).toEqual([]);
    await context.close();
  });
});
