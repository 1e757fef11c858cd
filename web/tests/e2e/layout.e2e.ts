import fs from 'node:fs';
import path from 'node:path';
import { describe, expect, it } from 'vitest';
import { useBrowser } from './browser';
import { unreachableControls } from './person';
import { lowContrast } from './contrast.mjs';
import { unnamedIcons } from './names.mjs';
import { SIZES, THEMES, walk } from './tour';

// Every screen and dialog in both themes at a small, a middle and a large window: each visible control can be
// pressed by a person (it has a size, scrolling can bring it, nothing covers its centre) and each text and
// control icon stands at least 2:1 against what it is drawn on; an icon-only button has a name and a tooltip.
const suite = useBrowser({ args: ['--autoplay-policy=no-user-gesture-required'] });
// with SCREENS_DIR set the run also leaves a picture of each screen there, for people to look at
const shots = process.env.SCREENS_DIR;

describe('every screen can be read and every control pressed', () => {
  const cases = THEMES.flatMap((theme) => SIZES.map((size) => ({ theme, size, label: `${theme} ${size.width}x${size.height}` })));
  it.each(cases)('$label', async ({ theme, size }) => {
    const faults: string[] = [];
    const later: string[] = [];
    await walk(suite.browser(), suite.base(), theme, size, async (stop, page, failed) => {
      const list = stop.pending ? later : faults;
      if (shots) {
        fs.mkdirSync(shots, { recursive: true });
        const file = path.join(shots, `${stop.name}-${theme}-${size.width}x${size.height}${failed ? '-FAILED' : ''}.png`);
        await page.screenshot({ path: file }).catch(() => {});
      }
      if (failed) {
        list.push(`${stop.name}: could not be opened: ${failed}`);
        return;
      }
      for (const c of await unreachableControls(page, { ignore: stop.ignore })) list.push(`${stop.name}: «${c.what}» ${c.why}`);
      for (const t of await lowContrast(page, { ignore: stop.ignore })) list.push(`${stop.name}: «${t.what}» reads ${t.why}`);
      for (const n of await unnamedIcons(page, { ignore: stop.ignore })) list.push(`${stop.name}: the icon button «${n.what}» ${n.why}`);
    });
    // screens still being brought into view elsewhere: listed, not failed, until their `pending` mark goes
    if (later.length) console.warn(`${theme} ${size.width}x${size.height}, pending:\n  ${later.join('\n  ')}`);
    expect(faults).toEqual([]);
  }, 600000);
});
