import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import type { Locator, Page } from 'playwright-core';
import { FAKE_MEDIA, useBrowser } from './browser';
import { chatIdByName } from './chat';
import { lowContrast } from './contrast.mjs';
import { unnamedIcons } from './names.mjs';
import { press, reach, typeInto, unreachableControls } from './person';
import { SIZES, THEMES, tourContext } from './tour';

// What lies over the composer and beside it: the names its icons show to the pointer, the emoji picker as a
// layer of its own at every window size, and the chat header's search button while the search is open.
const IVAN = 2;

const { browser, base } = useBrowser({ args: FAKE_MEDIA, reset: true });
let chatId: number;
let close: (() => Promise<void>) | undefined;
beforeEach(async () => {
  chatId = await chatIdByName(base(), IVAN, 'Аня Смирнова');
});
afterEach(async () => {
  await close?.();
  close = undefined;
});

/** Иван's chat with Анна in a window of `size`, in `theme`. */
async function open(size = { width: 1024, height: 720 }, theme: 'light' | 'dark' = 'light') {
  const { context, page } = await tourContext(browser(), base(), 'ivan_petrov', theme, size);
  close = () => context.close();
  await page.goto(`${base()}/chats/all/chat/${chatId}`);
  await page.getByTestId('composer').waitFor();
  return page;
}

const field = (page: Page) => page.getByPlaceholder('Написать сообщение...');
const composer = (page: Page) => page.getByTestId('composer');
const picker = (page: Page) => page.getByRole('dialog', { name: 'Эмодзи' });
const CATEGORIES = ['Часто используемые', 'Смайлы и люди', 'Животные и природа', 'Еда и напитки', 'Путешествия и места', 'Деятельность', 'Объекты'];

/** The newest of `list` a person sees in the window without scrolling. */
async function inView(list: Locator): Promise<Locator> {
  for (let i = (await list.count()) - 1; i >= 0; i--) {
    if (await reach(list.nth(i), 0).then(() => true, () => false)) return list.nth(i);
  }
  throw new Error(`none of ${list} is in view`);
}

async function openPicker(page: Page) {
  await press(composer(page).getByRole('button', { name: 'Эмодзи' }));
  await picker(page).locator('button[data-epr-unified]').first().waitFor();
}

describe('the composer\'s icon buttons show their names to the pointer', () => {
  /** the names and tooltips of `names` in the composer, and its icon buttons that lack either */
  async function look(page: Page, names: string[]) {
    const tips: Record<string, string | null> = {};
    for (const name of names) {
      const button = composer(page).getByRole('button', { name, exact: true });
      await reach(button);
      tips[name] = await button.getAttribute('title');
    }
    return { tips, unnamed: await unnamedIcons(page, { root: '[data-testid="composer"]' }) };
  }
  const same = (names: string[]) => ({ tips: Object.fromEntries(names.map((n) => [n, n])), unnamed: [] });

  it('while writing, answering, recording hands-free and holding a recorded voice', async () => {
    const page = await open();
    const seen: Record<string, unknown> = {};
    const wanted: Record<string, unknown> = {};
    const step = async (state: string, names: string[]) => {
      seen[state] = await look(page, names);
      wanted[state] = same(names);
    };

    await step('writing', ['Прикрепить файл', 'Эмодзи', 'Записать голосовое сообщение']);

    await press(await inView(page.getByTestId('message-bubble')), { button: 'right' });
    await press(page.getByRole('menuitem', { name: 'Ответить' }));
    await page.getByTestId('composer-header').waitFor();
    await step('answering', ['Закрыть', 'Прикрепить файл']);
    await press(composer(page).getByRole('button', { name: 'Закрыть' }));
    await page.getByTestId('composer-header').waitFor({ state: 'detached' });

    // held and drawn up over the padlock, the recording goes on without the hand
    const mic = await reach(page.getByTestId('voice-button'));
    await page.mouse.move(mic.x, mic.y);
    await page.mouse.down();
    await page.getByTestId('voice-lock-area').waitFor();
    await page.mouse.move(mic.x, page.viewportSize()!.height - 200, { steps: 5 });
    await page.mouse.up();
    await page.getByTestId('voice-locked').waitFor();
    await step('recording', ['Остановить запись', 'Удалить запись']);

    await press(composer(page).getByRole('button', { name: 'Остановить запись' }));
    await page.getByTestId('voice-preview').waitFor();
    await step('holding a voice', ['Удалить голосовое сообщение']);

    expect(seen).toEqual(wanted);
  });
});

describe('the emoji picker is a layer of its own', () => {
  it.each(SIZES)('at $width x $height it opens whole inside the window over the chat; each category is named and can be pressed', async (size) => {
    const page = await open(size);
    await typeInto(field(page), 'Привет ');
    await openPicker(page);

    const box = (await picker(page).boundingBox())!;
    const edges = { left: Math.round(box.x), top: Math.round(box.y), right: Math.round(box.x + box.width), bottom: Math.round(box.y + box.height) };
    expect(edges.left).toBeGreaterThanOrEqual(0);
    expect(edges.top).toBeGreaterThanOrEqual(0);
    expect(edges.right).toBeLessThanOrEqual(size.width);
    expect(edges.bottom).toBeLessThanOrEqual(size.height);

    // nothing of the chat lies over it, and nothing of it is out of a person's reach
    const root = '[role="dialog"][aria-label="Эмодзи"]';
    expect(await unreachableControls(page, { root })).toEqual([]);
    expect(await unnamedIcons(page, { root })).toEqual([]);
    const tabs = picker(page).locator('[data-epr-part="category-tab"]');
    const named = await tabs.evaluateAll((all) => all.map((b) => [b.getAttribute('aria-label'), b.getAttribute('title')]));
    expect(named).toEqual(CATEGORIES.map((n) => [n, n]));

    // a category further down is reached by its button, and a pick from it goes in at the caret
    await press(picker(page).getByRole('tab', { name: 'Еда и напитки' }));
    const food = picker(page).locator('[data-epr-category="food_drink"] button[data-epr-unified]').first();
    const emoji = (await food.getAttribute('data-epr-unified'))!;
    await press(food);
    const char = String.fromCodePoint(...emoji.split('-').map((h) => parseInt(h, 16)));
    await expect.poll(() => field(page).inputValue()).toBe(`Привет ${char}`);
  });

  it('Escape, a press outside and its own button close it; the text written stays', async () => {
    const page = await open();
    await typeInto(field(page), 'черновик');
    const closes: [string, () => Promise<void>][] = [
      ['Escape', () => page.keyboard.press('Escape')],
      ['a press back in the field', () => press(field(page))],
      ['its own button', () => press(composer(page).getByRole('button', { name: 'Эмодзи' }))],
    ];
    const left: Record<string, number> = {};
    for (const [how, shut] of closes) {
      await openPicker(page);
      await shut();
      await picker(page).waitFor({ state: 'detached', timeout: 3000 }).catch(() => {});
      left[how] = await picker(page).count();
    }
    expect(left).toEqual(Object.fromEntries(closes.map(([how]) => [how, 0])));
    expect(await field(page).inputValue()).toBe('черновик');
    // the chat and its composer are as they were: no profile or dialog came up under the presses
    expect(await page.getByRole('dialog').count()).toBe(0);
  });
});

/**
 * How far the drawing of `button`'s icon stands out from the disc it is drawn on, as drawn on the screen: the
 * contrast of the icon box's commonest colour (the disc) against the pixel of it farthest from that colour.
 */
async function iconContrast(page: Page, button: Locator): Promise<number> {
  const box = (await button.locator('svg').boundingBox())!;
  const png = (await page.screenshot({ clip: box })).toString('base64');
  return page.evaluate(async (src) => {
    const image = new Image();
    image.src = `data:image/png;base64,${src}`;
    await image.decode();
    const canvas = new OffscreenCanvas(image.width, image.height).getContext('2d')!;
    canvas.drawImage(image, 0, 0);
    const data = canvas.getImageData(0, 0, image.width, image.height).data;
    const counts = new Map<number, number>();
    for (let i = 0; i < data.length; i += 4) {
      const key = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
      counts.set(key, (counts.get(key) ?? 0) + 1);
    }
    const disc = [...counts].sort((a, b) => b[1] - a[1])[0][0];
    const lum = (c: number) => {
      const f = (v: number) => ((v /= 255) <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4);
      return 0.2126 * f((c >> 16) & 255) + 0.7152 * f((c >> 8) & 255) + 0.0722 * f(c & 255);
    };
    let most = 1;
    for (const c of counts.keys()) {
      const [a, b] = [lum(c), lum(disc)].sort((x, y) => y - x);
      most = Math.max(most, (a + 0.05) / (b + 0.05));
    }
    return most;
  }, png);
}

describe('the chat header while the search is open', () => {
  it.each(THEMES)('at 1440 px in the %s theme the search button shows its icon, marked as on', async (theme) => {
    const page = await open({ width: 1440, height: 900 }, theme);
    const header = page.getByTestId('chat-header');
    const search = header.getByRole('button', { name: 'Поиск по чату' });
    await press(search);
    await page.getByTestId('search-messages').waitFor();
    await reach(search);
    // the disc's colour settles after its short transition
    await page.waitForTimeout(300);
    const on = await iconContrast(page, search);
    await press(search);
    await page.getByTestId('search-messages').waitFor({ state: 'detached' });
    await page.mouse.move(0, 0);
    await page.waitForTimeout(300);
    const off = await iconContrast(page, search);
    expect({ on: on >= 3, off: off >= 3 }, `the icon stands ${on.toFixed(2)}:1 on and ${off.toFixed(2)}:1 off`).toEqual({ on: true, off: true });
    expect(await lowContrast(page, { root: '[data-testid="chat-header"]' })).toEqual([]);
  });
});
