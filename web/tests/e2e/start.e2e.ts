import { afterAll, beforeAll, describe, expect, inject, it } from 'vitest';
import type { Browser } from 'playwright-core';
import { launch, newPage } from './browser';

let browser: Browser;
beforeAll(async () => {
  browser = await launch();
});
afterAll(async () => {
  await browser?.close();
});

describe('the built client served by the development backend', () => {
  it('loads with every mount point, also on a deep route', async () => {
    const { page, context } = await newPage(browser);
    const errors: string[] = [];
    page.on('pageerror', (e) => errors.push(e.message));
    for (const route of ['/', '/chats/all']) {
      const response = await page.goto(inject('backendUrl') + route);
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
