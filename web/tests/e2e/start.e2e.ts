import { describe, expect, it } from 'vitest';
import { useBrowser } from './browser';

const suite = useBrowser();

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
