import { afterEach, describe, expect, it } from 'vitest';
import type { Locator, Page } from 'playwright-core';
import { useBrowser } from './browser';
import { press, reach, pointAt, wheelInMiddleTo } from './person';
import { lowContrast } from './contrast.mjs';
import { STOPS, dropHeld, holdFiles, tourContext, tourIds, type Theme } from './tour';

// What a person met on the first day: texts that could not be read, and controls that could not be pressed.
const suite = useBrowser({ args: ['--autoplay-policy=no-user-gesture-required'] });
const poll = expect.poll;
let close: (() => Promise<void>) | undefined;
afterEach(async () => {
  await close?.();
  close = undefined;
});

async function open(user: 'anna_smirnova' | 'ivan_petrov', theme: Theme, path: string, size = { width: 1440, height: 900 }) {
  const { context, page } = await tourContext(suite.browser(), suite.base(), user, theme, size);
  close = () => context.close();
  await page.goto(suite.base() + path);
  return page;
}

async function drag(page: Page, from: { x: number; y: number }, to: { x: number; y: number }) {
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(to.x, to.y, { steps: 8 });
  await page.mouse.up();
}

const readable = async (page: Page, root: string) => (await lowContrast(page, { root })).map((t) => `${t.what}: ${t.why}`);

describe('texts stand out from what they are drawn on', () => {
  it.each<Theme>(['light', 'dark'])('the open chat card and the bot header in the %s theme', async (theme) => {
    const { annaIvan } = await tourIds(suite.base());
    const page = await open('anna_smirnova', theme, `/chats/all/chat/${annaIvan}`);
    const card = page.locator('[data-testid="chat-card"][aria-current="page"]');
    await card.waitFor();
    await poll(() => readable(page, '[data-testid="chat-card"][aria-current="page"]')).toEqual([]);
    await page.goto(suite.base() + '/chats/all/chat_gpt');
    await page.getByRole('button', { name: 'Очистить историю' }).waitFor();
    // the broom on the filled disc: drawn in the disc's own colour it is not there at all
    await poll(() => readable(page, '[data-testid="chat-gpt"] header')).toEqual([]);
  });

  it('in the dark theme the bands beside the browser column are the purple-black of the app, not navy', async () => {
    const page = await open('anna_smirnova', 'dark', '/chats/all');
    await page.getByTestId('chat-card').first().waitFor();
    const band = await page.evaluate(() => getComputedStyle(document.documentElement).backgroundColor);
    expect(band).toBe('rgb(34, 29, 36)');
  });

  it('the settings lines of the dark theme are dark lines, not light ones', async () => {
    const page = await open('anna_smirnova', 'dark', '/profile/app_settings');
    await page.getByRole('switch', { name: 'На всех устройствах' }).waitFor();
    const lines = await page.getByTestId('app-settings').locator('[class*="line"]').evaluateAll((els) =>
      els.map((e) => getComputedStyle(e).backgroundColor),
    );
    expect(lines.length).toBeGreaterThan(0);
    for (const c of lines) {
      const [r, g, b] = c.match(/\d+/g)!.map(Number);
      expect(0.2126 * r + 0.7152 * g + 0.0722 * b, c).toBeLessThan(128);
    }
  });
});

describe('controls a person could not use', () => {
  /** Drops a picture as high as the window on the chat and opens it for editing in the viewer. */
  async function editTallPicture(page: Page) {
    await page.getByTestId('messages-list').waitFor();
    await holdFiles(page, [{ name: 'высокая.png', width: 600, height: 900 }]);
    await dropHeld(page);
    const files = page.getByTestId('files-to-send');
    const picture = files.locator('[data-kind="image"] img');
    const at = await wheelInMiddleTo(page, picture);
    await page.mouse.click(at.x, at.y);
    const viewer = page.getByTestId('media-viewer');
    await press(viewer.getByRole('button', { name: 'Рисовать' }));
    await viewer.getByTestId('draw-canvas').waitFor();
    return viewer;
  }

  it('over a picture as high as the viewer, the tool column and the width slider take the pointer, not the canvas', async () => {
    const { music } = await tourIds(suite.base());
    const page = await open('ivan_petrov', 'light', `/chats/all/chat/${music}`, { width: 800, height: 600 });
    const viewer = await editTallPicture(page);
    await press(viewer.getByRole('button', { name: /^Инструмент/ }));
    await press(viewer.getByRole('menuitem', { name: 'Прямоугольник' }));
    await poll(() => viewer.getByRole('button', { name: 'Инструмент: Прямоугольник' }).count()).toBe(1);
    // the press chose a tool and drew nothing
    expect(await viewer.getByRole('button', { name: 'Отменить' }).isDisabled()).toBe(true);

    await press(viewer.getByRole('button', { name: 'Толщина' }));
    const handle = viewer.getByRole('slider');
    const at = await reach(handle);
    expect(at.width).toBeGreaterThanOrEqual(12);
    const before = Number(await viewer.getByTestId('stroke-width').textContent());
    await drag(page, at, { x: at.x, y: at.y - 60 });
    await poll(async () => Number(await viewer.getByTestId('stroke-width').textContent())).toBeGreaterThan(before);
  });

  it('the player bar of an open chat is 60 px high and its volume panel can be reached and set', async () => {
    const { music } = await tourIds(suite.base());
    const page = await open('ivan_petrov', 'light', `/chats/all/chat/${music}`, { width: 1440, height: 900 });
    const audio = page.getByTestId('message-audios').last();
    await audio.waitFor();
    await audio.scrollIntoViewIfNeeded();
    await press(audio.getByRole('button').first());
    const bar = page.getByTestId('chat').getByTestId('player-bar');
    await poll(async () => (await bar.boundingBox())?.height).toBe(60);
    await pointAt(bar.getByTestId('player-volume'));
    const slider = bar.locator('.rc-slider-vertical [role="slider"]');
    const at = await reach(slider);
    await drag(page, at, { x: at.x, y: at.y + 40 });
    await poll(() => slider.getAttribute('aria-valuenow').then(Number)).toBeLessThan(1);
  });

  it('while the player bar of an open chat grows open, its seek slider stays off its controls', async () => {
    const { music } = await tourIds(suite.base());
    const { context, page } = await tourContext(suite.browser(), suite.base(), 'ivan_petrov', 'light', { width: 800, height: 600 });
    close = () => context.close();
    // the page's clock, stopped once the chat is shown, holds the opening bar at its first frames
    await page.clock.install();
    await page.goto(suite.base() + `/chats/all/chat/${music}`);
    const audio = page.getByTestId('message-audios').last();
    await audio.waitFor();
    await audio.scrollIntoViewIfNeeded();
    await page.clock.pauseAt(Date.now() + 60000);
    await press(audio.getByRole('button').first());
    const bar = page.getByTestId('chat').getByTestId('player-bar');
    await bar.waitFor();
    await page.clock.runFor(40);
    const box = async (l: Locator) => (await l.boundingBox())!;
    const [opening, toggle, seek] = [await box(bar), await box(bar.getByTestId('player-toggle')), await box(bar.getByTestId('player-seek'))];
    expect(opening.height).toBeLessThan(59);
    expect(seek.y).toBeGreaterThanOrEqual(toggle.y + toggle.height);
    await page.clock.resume();
    await poll(async () => (await bar.boundingBox())?.height).toBe(60);
    await reach(bar.getByTestId('player-toggle'));
  });

  it('tabs cut off at the edge show it, and the wheel, a drag and the keyboard bring them in', async () => {
    const { music } = await tourIds(suite.base());
    const page = await open('ivan_petrov', 'light', `/chats/all/chat/${music}?dialog=group-profile`, { width: 800, height: 600 });
    const bar = page.getByTestId('group-profile').getByRole('tablist');
    const last = bar.getByRole('tab').last();
    await last.waitFor();
    const cutLast = async (l: Locator) =>
      l.evaluate((el) => {
        const r = el.getBoundingClientRect();
        const b = el.parentElement!.getBoundingClientRect();
        return r.right > b.right + 1;
      });
    expect(await cutLast(last)).toBe(true);
    expect(await bar.getAttribute('data-cut')).toBe('end');

    // the wheel
    await pointAt(bar.getByRole('tab').first());
    for (let i = 0; i < 10 && (await cutLast(last)); i++) await page.mouse.wheel(0, 120);
    await poll(() => cutLast(last)).toBe(false);
    await poll(() => bar.getAttribute('data-cut')).toBe('start');

    // a drag back, which presses no tab
    const selected = await bar.locator('[aria-selected="true"]').textContent();
    const from = await reach(bar.getByRole('tab').nth(2));
    await drag(page, from, { x: from.x + 400, y: from.y });
    await poll(() => bar.getAttribute('data-cut')).toBe('end');
    expect(await bar.locator('[aria-selected="true"]').textContent()).toBe(selected);

    // the keyboard: from the first tab to the last
    await bar.getByRole('tab').first().focus();
    await page.keyboard.press('End');
    await poll(() => last.evaluate((el) => el === document.activeElement)).toBe(true);
    await poll(() => cutLast(last)).toBe(false);
    await page.keyboard.press('Enter');
    await poll(() => last.getAttribute('aria-selected')).toBe('true');
  });
});

describe('nothing is drawn over its neighbour, no title is cut', () => {
  it.each([
    { width: 450, height: 470 },
    { width: 800, height: 600 },
  ])('in a $width x $height window the forward picker keeps its tab row above the chats, not over them', async (size) => {
    const { context, page } = await tourContext(suite.browser(), suite.base(), 'anna_smirnova', 'light', size);
    close = () => context.close();
    await STOPS.find((s) => s.name === 'forward-picker')!.open({ page, base: suite.base(), ids: await tourIds(suite.base()) });
    const picker = page.getByTestId('forward-picker');
    const tabs = (await picker.getByRole('tablist').boundingBox())!;
    const row = (await picker.getByTestId('card-row').first().boundingBox())!;
    expect(row.y).toBeGreaterThanOrEqual(tabs.y + tabs.height);
  });

  it.each([
    { width: 800, height: 600 },
    { width: 1440, height: 900 },
    { width: 1920, height: 1080 },
  ])('in a $width x $height window the profile tabs show their titles whole', async (size) => {
    const page = await open('anna_smirnova', 'light', '/profile', size);
    const titles = page.getByRole('tablist').getByRole('tab').locator('span');
    await poll(() => titles.count()).toBe(3);
    const cut = await titles.evaluateAll((els) => els.filter((e) => e.scrollWidth > e.clientWidth).map((e) => e.textContent));
    expect(cut).toEqual([]);
  });

  it('in a 450 x 470 window the profile editor keeps its fields as far from the right edge as from the left', async () => {
    const page = await open('anna_smirnova', 'light', '/profile/info_settings', { width: 450, height: 470 });
    const editor = page.getByTestId('profile-settings');
    const field = editor.getByRole('textbox').first();
    await field.waitFor();
    const [pane, box] = [(await editor.boundingBox())!, (await field.boundingBox())!];
    const left = box.x - pane.x;
    const right = pane.x + pane.width - (box.x + box.width);
    expect(Math.abs(left - right)).toBeLessThanOrEqual(2);
  });
});
