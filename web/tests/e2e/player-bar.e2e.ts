import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { useBrowser } from './browser';
import { press, unreachableControls } from './person';
import { playAudio, tourContext, tourIds } from './tour';

// The player bar lies over the page beside it: in a chat over the top of the message list, out of a chat under
// the section above it. What a person sees there must take her presses: outside its own box the bar may take
// them only on its drawn seek rail, whether the slider library has come yet or is still on its way.
const suite = useBrowser();
const BAR = '[data-testid="player-bar"]';

/** The points of a 20 px band beyond the bar's `edge` that the bar takes though its rail is not drawn there. */
function takenBeyond(page: Page, edge: 'below' | 'above') {
  return page.evaluate(
    ({ bar, edge }) => {
      const el = document.querySelector(bar)!;
      const box = el.getBoundingClientRect();
      const rail = el.querySelector('[data-testid="player-seek"] .rc-slider-rail')!.getBoundingClientRect();
      const inRail = (x: number, y: number) => x >= rail.left && x < rail.right && y >= rail.top && y < rail.bottom;
      const out: string[] = [];
      for (let d = 0; d < 20; d++) {
        const y = edge === 'below' ? box.bottom + d : box.top - 1 - d;
        for (let x = box.left + 2; x < box.right; x += 8) {
          const hit = document.elementFromPoint(x, y);
          if (hit && el.contains(hit) && !inRail(x, y)) out.push(`${Math.round(x)},${Math.round(y)} <${hit.tagName.toLowerCase()} class="${String(hit.className).slice(0, 30)}">`);
        }
      }
      return out;
    },
    { bar: BAR, edge },
  );
}

const seekBoxes = (page: Page) =>
  page.evaluate(() =>
    ['[data-testid="player-seek"] .rc-slider', '[data-testid="player-seek"] .rc-slider-rail'].map((s) => {
      const r = document.querySelector(s)!.getBoundingClientRect();
      return [r.left, r.top, r.width, r.height].map(Math.round);
    }),
  );

describe('the player bar takes presses on what it draws alone', () => {
  it.each([
    { where: 'in a chat', edge: 'below' as const, library: 'loaded' },
    { where: 'in a chat', edge: 'below' as const, library: 'held back' },
    { where: 'out of a chat', edge: 'above' as const, library: 'loaded' },
    { where: 'out of a chat', edge: 'above' as const, library: 'held back' },
  ])('$where, the slider library $library', async ({ where, edge, library }) => {
    const base = suite.base();
    const { context, page } = await tourContext(suite.browser(), base, 'ivan_petrov', 'light', { width: 800, height: 600 });
    try {
      let release = () => {};
      const held = new Promise<void>((r) => (release = r));
      if (library === 'held back') await page.route('**/rc-slider.*.js', (route) => held.then(() => route.continue()));
      await playAudio({ page, base, ids: await tourIds(base) });
      if (where === 'out of a chat') {
        await press(page.getByRole('navigation').getByRole('button', { name: 'Контакты' }));
        await page.getByTestId('contacts-list').waitFor();
        await page.waitForFunction((bar) => getComputedStyle(document.querySelector(bar) ?? document.body).opacity === '1', BAR);
      }
      // the library's slider marks its direction; the rail drawn while it is on its way does not
      const real = page.locator('[data-testid="player-seek"] .rc-slider-horizontal');
      if (library === 'loaded') await real.waitFor();
      else expect(await real.count()).toBe(0);

      expect(await takenBeyond(page, edge)).toEqual([]);
      expect(await unreachableControls(page, { root: BAR })).toEqual([]);
      if (library === 'held back') {
        // the rail drawn meanwhile stands in the very box of the slider that replaces it
        const before = await seekBoxes(page);
        release();
        await real.waitFor();
        expect(await seekBoxes(page)).toEqual(before);
        expect(await takenBeyond(page, edge)).toEqual([]);
      }
    } finally {
      await context.close();
    }
  });
});
