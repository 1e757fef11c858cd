import fs from 'node:fs';
import path from 'node:path';
import { describe, expect, it } from 'vitest';
import type { Frame, Page } from 'playwright-core';
import { FAKE_MEDIA, TRUST_LOCALHOST, useBrowser } from './browser';
import { unreachableControls } from './person';
import { lowContrast } from './contrast.mjs';
import { unnamedIcons } from './names.mjs';
import { SIZES, THEMES, WIDE, walk } from './tour';

// Every screen and dialog in both themes at a small, a middle and a large window, the main screens at full HD
// too: each visible control can be pressed by a person (it has a size, scrolling can bring it, nothing covers
// its centre) and each text and control icon stands at least 2:1 against what it is drawn on; an icon-only
// button has a name and a tooltip.
// the call room needs the conference stand-in's script (its development certificate trusted) and a camera
const suite = useBrowser({ args: [...FAKE_MEDIA, ...TRUST_LOCALHOST] });
// with SCREENS_DIR set the run also leaves a picture of each screen there, for people to look at
const shots = process.env.SCREENS_DIR;
// with LAYOUT_STOPS set (a pattern of stop names) only those stops are walked, to look again at a few screens
const only = process.env.LAYOUT_STOPS ? new RegExp(process.env.LAYOUT_STOPS) : undefined;

// lists that scroll by the wheel on their own (no native overflow): what lies beyond their edge is reached so
const SCROLLERS = ['[data-testid="messages-list"]'];

// Faults found by this check on screens other issues are mending, listed (not failed) until those land:
// [the stop and what fails, by pattern; who mends it]. Remove a line once its fault is gone.
const KNOWN: [RegExp, string][] = [];
const known = (fault: string) => KNOWN.find(([pattern]) => pattern.test(fault))?.[1];

/** A selector of the top open layer (the newest dialog, the viewer, a menu), or the whole page. */
async function topLayer(page: Page): Promise<string> {
  const found = await page.evaluate(() => {
    document.querySelectorAll('[data-layout-root]').forEach((e) => e.removeAttribute('data-layout-root'));
    const layers = Array.from(document.querySelectorAll('[role="dialog"], [data-testid="message-menu"], [role="menu"]')).filter((e) => {
      const r = e.getBoundingClientRect();
      return r.width > 0 && r.height > 0 && getComputedStyle(e).visibility !== 'hidden';
    });
    // the layer on top is the one its own centre shows (a dialog mounted earlier may lie over a later one)
    const seen = layers.filter((e) => {
      const r = e.getBoundingClientRect();
      const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
      return !!hit && e.contains(hit);
    });
    const top = seen.at(-1) ?? layers.at(-1);
    if (!top) return false;
    top.setAttribute('data-layout-root', '');
    return true;
  });
  return found ? '[data-layout-root]' : 'body';
}

describe('every screen can be read and every control pressed', () => {
  const cases = THEMES.flatMap((theme) => [
    ...SIZES.map((size) => ({ theme, size, wide: false, label: `${theme} ${size.width}x${size.height}` })),
    { theme, size: WIDE, wide: true, label: `${theme} ${WIDE.width}x${WIDE.height}, main screens` },
  ]);
  it.each(cases)('$label', async ({ theme, size, wide }) => {
    const faults: string[] = [];
    const later: string[] = [];
    await walk(suite.browser(), suite.base(), theme, size, async (stop, page, failed) => {
      const found = stop.pending ? later : faults;
      // each fault is told as it is found: a long walk is not kept silent until its end
      const list = { push: (f: string) => (found.push(f), console.warn(`${theme} ${size.width}x${size.height} ${f}`)) };
      // a person reads the screen once it has come to rest: transitions still running (a tab's fill fading in)
      // are waited out, and those they set off in turn, spinners and other endless ones are not
      if (!failed)
        await page
          .evaluate(async () => {
            const until = performance.now() + 3000;
            const running = () => document.getAnimations().filter((a) => a.playState === 'running' && a.effect?.getComputedTiming().iterations !== Infinity);
            const frame = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
            for (let left = running(); performance.now() < until; left = running()) {
              if (!left.length) {
                await frame();
                if (!running().length) return;
                continue;
              }
              await Promise.race([Promise.all(left.map((a) => a.finished.catch(() => undefined))), new Promise((r) => setTimeout(r, until - performance.now()))]);
            }
          })
          .catch(() => undefined);
      if (shots) {
        fs.mkdirSync(shots, { recursive: true });
        const file = path.join(shots, `${stop.name}-${theme}-${size.width}x${size.height}${failed ? '-FAILED' : ''}.png`);
        await page.screenshot({ path: file }).catch(() => {});
      }
      if (failed) {
        list.push(`${stop.name}: could not be opened: ${failed}`);
        return;
      }
      // what a dialog or a menu lies over is not to be pressed or read while it is open: only the top layer counts
      const root = await topLayer(page);
      const options = { root, ignore: stop.ignore };
      for (const c of await unreachableControls(page, { ...options, scrollers: SCROLLERS })) list.push(`${stop.name}: «${c.what}» ${c.why}`);
      for (const t of await lowContrast(page, options)) list.push(`${stop.name}: «${t.what}» reads ${t.why}`);
      for (const n of await unnamedIcons(page, options)) list.push(`${stop.name}: the icon button «${n.what}» ${n.why}`);
      if (stop.frame) {
        // a frame filling the screen is a page of its own: its controls and texts are looked at as the page's
        // (reached through the frames that hold it, outermost first)
        let frame: Frame | null = null;
        for (const selector of stop.frame) {
          const holder: Page | Frame = frame ?? page;
          frame = await holder.locator(selector).first().elementHandle({ timeout: 1000 }).then((h) => h.contentFrame()).catch(() => null);
          if (!frame) break;
        }
        if (!frame) list.push(`${stop.name}: its frame ${stop.frame.join(' > ')} is not there`);
        else {
          const within = `${stop.name} (its frame)`;
          for (const c of await unreachableControls(frame)) list.push(`${within}: «${c.what}» ${c.why}`);
          for (const t of await lowContrast(frame)) list.push(`${within}: «${t.what}» reads ${t.why}`);
          for (const n of await unnamedIcons(frame)) list.push(`${within}: the icon button «${n.what}» ${n.why}`);
        }
      }
    }, (stop) => (!wide || !!stop.main) && (!only || only.test(stop.name)));
    // screens still being brought into view elsewhere: listed, not failed, until their `pending` mark goes
    if (later.length) console.warn(`${theme} ${size.width}x${size.height}, pending:\n  ${later.join('\n  ')}`);
    const elsewhere = faults.filter((f) => known(f)).map((f) => `${f} (${known(f)})`);
    if (elsewhere.length) console.warn(`${theme} ${size.width}x${size.height}, being mended elsewhere:\n  ${elsewhere.join('\n  ')}`);
    expect(faults.filter((f) => !known(f))).toEqual([]);
  }, 1200000);
});
