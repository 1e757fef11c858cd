import { afterAll, beforeAll, describe, expect, inject, it } from 'vitest';
import type { Browser } from 'playwright-core';
import { launch, newPage } from './browser';
import { control, tokensScript } from './control';

let browser: Browser;
beforeAll(async () => {
  browser = await launch();
});
afterAll(async () => {
  await browser?.close();
});

describe('the built client served by the development backend', () => {
  it('loads with every mount point, also on a deep route', async () => {
    const base = inject('backendUrl');
    const tokens = await control(base).login('anna_smirnova');
    const { page, context } = await newPage(browser);
    const errors: string[] = [];
    page.on('pageerror', (e) => errors.push(e.message));
    await page.goto(base + '/health');
    await page.evaluate(tokensScript(tokens));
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
