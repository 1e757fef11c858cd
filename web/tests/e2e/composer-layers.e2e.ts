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
