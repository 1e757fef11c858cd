import type { CDPSession, Frame, Locator, Page } from 'playwright-core';

// What a person can do with a control: see it inside the window, with nothing over it, and press it with the
// pointer. Playwright's own click scrolls the element into view and waits for overlays to go; these never
// scroll by script, so a control below the window's edge or under a canvas fails the test instead.

export type Spot = { x: number; y: number; width: number; height: number };

/** Why `locator` cannot be pressed now, or its centre when it can. */
async function judge(locator: Locator): Promise<{ why: string } | Spot> {
  const handle = await locator.elementHandle({ timeout: 1000 }).catch(() => null);
  if (!handle) return { why: 'not in the page' };
  try {
    return await handle.evaluate((el: Element) => {
      const r = el.getBoundingClientRect();
      if (r.width < 1 || r.height < 1) return { why: `it has no size (${Math.round(r.width)}x${Math.round(r.height)})` };
      for (let e: Element | null = el; e; e = e.parentElement) {
        const s = getComputedStyle(e);
        if (s.display === 'none' || s.visibility === 'hidden' || Number(s.opacity) === 0) return { why: 'it is hidden' };
      }
      const x = r.left + r.width / 2;
      const y = r.top + r.height / 2;
      if (x < 0 || y < 0 || x >= innerWidth || y >= innerHeight)
        return { why: `its centre ${Math.round(x)},${Math.round(y)} is outside the ${innerWidth}x${innerHeight} window` };
      const hit = document.elementFromPoint(x, y);
      if (!hit) return { why: 'nothing is under its centre' };
      if (hit !== el && !el.contains(hit) && !(hit.tagName === 'LABEL' && (hit as HTMLLabelElement).control === el)) {
        const cls = typeof hit.className === 'string' ? hit.className.slice(0, 60) : '';
        return { why: `<${hit.tagName.toLowerCase()} class="${cls}"> covers its centre` };
      }
      return { x, y, width: r.width, height: r.height };
    });
  } finally {
    await handle.dispose();
  }
}

/**
 * Waits until a person could press `locator` (inside the window, sized, shown, the element under its own
 * centre) and returns its centre; throws with the reason when that never happens.
 */
export async function reach(locator: Locator, timeoutMs = 5000): Promise<Spot> {
  const end = Date.now() + timeoutMs;
  const page = locator.page();
  let last: { why: string } | Spot = { why: 'never looked' };
  for (;;) {
    last = await judge(locator.first());
    if (!('why' in last)) {
      // a person aims at what holds still: a control still sliding (a list settling, a panel opening) is
      // looked at again two frames later, and pressed only where it then stands (the test's own timer: a
      // page whose clock a test holds draws no frames)
      const seen = last;
      await page.waitForTimeout(40);
      last = await judge(locator.first());
      if (!('why' in last) && Math.abs(last.x - seen.x) < 1 && Math.abs(last.y - seen.y) < 1) return last;
      if (!('why' in last)) last = { why: `it moves (from ${Math.round(seen.x)},${Math.round(seen.y)} to ${Math.round(last.x)},${Math.round(last.y)})` };
    }
    if (Date.now() > end) throw new Error(`a person cannot press ${locator}: ${last.why}`);
    await page.waitForTimeout(50);
  }
}

export type PressOptions = { button?: 'left' | 'right' | 'middle'; clickCount?: number; timeoutMs?: number };

/** Presses `locator` with the pointer at its centre, as a person would; fails when a person could not. */
export async function press(locator: Locator, options: PressOptions = {}): Promise<void> {
  const page = locator.page();
  const end = Date.now() + (options.timeoutMs ?? 5000);
  for (;;) {
    const { x, y } = await reach(locator, Math.max(end - Date.now(), 0));
    await page.mouse.move(x, y);
    // the pointer's arrival may move things (a hover bar): pressed only if the control is still under it
    const now = await judge(locator.first());
    if (!('why' in now) && Math.abs(now.x - x) < 1 && Math.abs(now.y - y) < 1) {
      // a press that closes its own window (a call page's "Закрыть") has been made even when the
      // window is gone before the button comes back up
      await page.mouse.click(x, y, { button: options.button, clickCount: options.clickCount }).catch((error: unknown) => {
        if (!page.isClosed()) throw error;
      });
      return;
    }
    if (Date.now() > end) throw new Error(`a person cannot press ${locator}: ${'why' in now ? now.why : 'it moves away from the pointer'}`);
  }
}

/** Moves the pointer over `locator`, which must be reachable. */
export async function pointAt(locator: Locator, timeoutMs?: number): Promise<void> {
  const { x, y } = await reach(locator, timeoutMs);
  await locator.page().mouse.move(x, y);
}

const sessions = new WeakMap<Page, Promise<CDPSession>>();

/**
 * Types `text` as a keyboard with the text's own layout does: every character is a key press carrying its
 * text. Playwright's `keyboard.type` inserts characters outside its US layout (Cyrillic) as IME commits, which
 * the engine runs on a queue of their own: a click right after them can be handled before the last ones.
 */
export async function typeKeys(page: Page, text: string): Promise<void> {
  for (const char of text) {
    if (char < '\x80') {
      await page.keyboard.type(char);
      continue;
    }
    // a key of another layout; what lies outside the basic plane comes from an input method
    if (char.length > 1) {
      await page.keyboard.insertText(char);
      continue;
    }
    if (!sessions.has(page)) sessions.set(page, page.context().newCDPSession(page));
    const cdp = await sessions.get(page)!;
    await cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', key: char, text: char, unmodifiedText: char });
    await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', key: char });
  }
}

/** Presses a field and types into it with the keyboard. */
export async function typeInto(locator: Locator, text: string, options: PressOptions = {}): Promise<void> {
  await press(locator, options);
  await typeKeys(locator.page(), text);
}

/** Where things stand under (x, y): the scroll offsets of what lies there and its ancestors, and its own place. */
const scrollState = (page: Page, x: number, y: number) =>
  page.evaluate(({ x, y }) => {
    const hit = document.elementFromPoint(x, y);
    const out: number[] = [Math.round(hit?.getBoundingClientRect().top ?? 0)];
    for (let e = hit; e; e = e.parentElement) out.push(e.scrollTop, e.scrollLeft);
    return out.join(',');
  }, { x, y });

/**
 * After a turn of the wheel at (x, y) from `before`: waits until what lies there has moved and come to rest, as a
 * person looks again once the list stops moving. The scroll of a turn can land frames after the turn itself (on
 * a loaded machine, or the first turn in a page): looking earlier, the next turn is added to it and overshoots.
 */
async function settle(page: Page, x: number, y: number, before: string): Promise<void> {
  await page.evaluate(
    ({ x, y, before }) =>
      new Promise<void>((done) => {
        const state = () => {
          const hit = document.elementFromPoint(x, y);
          const out: number[] = [Math.round(hit?.getBoundingClientRect().top ?? 0)];
          for (let e = hit; e; e = e.parentElement) out.push(e.scrollTop, e.scrollLeft);
          return out.join(',');
        };
        const start = performance.now();
        let last = state();
        let moved = last !== before;
        let still = 0;
        const tick = () => {
          const now = state();
          if (now !== before) moved = true;
          still = now === last ? still + 1 : 0;
          last = now;
          // nothing moves at a list's end: a short look is enough there
          if ((moved && still >= 3) || performance.now() - start > (moved ? 2000 : 400)) done();
          else requestAnimationFrame(tick);
        };
        requestAnimationFrame(tick);
      }),
    { x, y, before },
  );
}

/**
 * Turns the wheel over `area` (which must be reachable) until `target` is reachable, as a person scrolls to
 * find something; `deltaY` negative scrolls up.
 */
export async function wheelTo(area: Locator, target: Locator, deltaY = 300, maxSteps = 60): Promise<Spot> {
  const at = await reach(area);
  const page = area.page();
  await page.mouse.move(at.x, at.y);
  for (let i = 0; i < maxSteps; i++) {
    const seen = await judge(target.first());
    if (!('why' in seen)) return seen;
    const before = await scrollState(page, at.x, at.y);
    await page.mouse.wheel(0, deltaY);
    await settle(page, at.x, at.y, before);
  }
  return reach(target, 1000);
}

/** Every visible control of `page` (or of a frame in it) that a person could not press (see ../shared/tools/reach.mjs). */
export async function unreachableControls(page: Page | Frame, options: { root?: string; ignore?: string[]; scrollers?: string[] } = {}) {
  // kept in the test tree so CI does not depend on a path outside the repository
  const { unreachable } = await import('./reach.mjs');
  return unreachable(page, options) as Promise<{ what: string; why: string }[]>;
}

/**
 * Turns the wheel over the middle of the window (where a dialog stands) until `target` is reachable, as a
 * person scrolls a dialog to find something in it.
 */
export async function wheelInMiddleTo(page: Page, target: Locator, deltaY = 200, maxSteps = 30): Promise<Spot> {
  const { width, height } = page.viewportSize() ?? { width: 800, height: 600 };
  for (let i = 0; i < maxSteps; i++) {
    const seen = await judge(target.first());
    if (!('why' in seen)) return seen;
    await page.mouse.move(width / 2, height / 2);
    const before = await scrollState(page, width / 2, height / 2);
    await page.mouse.wheel(0, deltaY);
    await settle(page, width / 2, height / 2, before);
  }
  return reach(target, 1000);
}
