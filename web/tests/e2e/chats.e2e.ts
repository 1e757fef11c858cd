import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { readQuerySnapshot, useBrowser } from './browser';
import { press, typeInto } from './person';

// The chats page against the development backend: Анна (1) looks at her list while other people
// (through the test surface) write to her.

const { base, api, signIn } = useBrowser({ reset: true, clearFailures: true });

type ChatRow = { id: number; name: string; is_group: boolean; company_id: number | null; pending_messages_count: number };

async function chatsOf(user: number): Promise<ChatRow[]> {
  const r = await fetch(`${base()}/test/chats?user=${user}`);
  return ((await r.json()) as { chats: ChatRow[] }).chats;
}

/** A page signed in as `user` (tokens straight into storage), opened at `at`. */
async function open(user: number | string, at = '/chats/all', viewport = { width: 1200, height: 720 }) {
  const { page, context, errors } = await signIn(user, { viewport });
  await page.goto(base() + at);
  await page.getByTestId('chats-list').waitFor();
  return { page, context, errors };
}

// the tab's list stays mounted, hidden, while a search shows its results
const cards = (page: Page) => page.getByTestId('chats-list').locator('[data-testid="chat-card"]:visible');
const card = (page: Page, name: string) => page.getByTestId('chats-list').getByRole('link', { name, exact: true });
const cardIds = (page: Page) =>
  cards(page).evaluateAll((els) => els.map((e) => Number(e.getAttribute('data-chat-id'))).filter((id) => id !== 0.1));
const path = (page: Page) => new URL(page.url()).pathname;

/** Scrolls the list to its end until the list says it has no more pages. */
async function scrollToEnd(page: Page) {
  const list = page.getByTestId('chats-list');
  for (;;) {
    await page.waitForFunction(() => document.querySelector('[data-testid="chats-list"]')?.getAttribute('aria-busy') === 'false');
    if ((await list.getAttribute('data-more')) !== 'true') return;
    const n = await list.locator('[data-testid="chat-card"]').count();
    await list.evaluate((el) => el.scrollTo(0, el.scrollHeight));
    // the next page is in when the list grows, or says there is no more
    await page.waitForFunction(
      (count) => {
        const el = document.querySelector('[data-testid="chats-list"]')!;
        return el.querySelectorAll('[data-testid="chat-card"]').length > count || el.getAttribute('data-more') !== 'true';
      },
      n,
    );
  }
}

describe('the chat list', () => {
  it('pages as one scrolls to the end of the list', async () => {
    const { page, context, errors } = await open(1);
    const all = await chatsOf(1);
    expect(all.length).toBeGreaterThan(15);
    await expect.poll(() => cardIds(page)).toHaveLength(15);
    await scrollToEnd(page);
    const ids = await cardIds(page);
    expect([...ids].sort((a, b) => a - b)).toEqual(all.map((c) => c.id).sort((a, b) => a - b));
    expect(errors).toEqual([]);
    await context.close();
  });

  it('a chat that moved between pages while paging is shown once', async () => {
    const { page, context } = await open(1);
    await expect.poll(() => cardIds(page)).toHaveLength(15);
    const firstPage = await cardIds(page);

    // someone on the second page writes, and the page misses the refresh that would follow:
    // the server's pages have shifted by one under the client's first page
    const moved = (await chatsOf(1)).find((c) => !firstPage.includes(c.id) && c.company_id === null && c.name === 'Михаил Орлов')!;
    await api().fail({ method: 'GET', path: '/api/v3/chats/all', status: 500 });
    const refused = page.waitForResponse((r) => r.url().includes('/api/v3/chats/all') && r.status() === 500);
    await api().as('m_orlov', 'send', { chat_id: moved.id, text: 'Сдвигаю страницы' });
    await refused;

    await scrollToEnd(page);
    const ids = await cardIds(page);
    expect(ids.slice(0, 15)).toEqual(firstPage);
    expect(ids.length).toBeGreaterThan(15);
    expect(new Set(ids).size).toBe(ids.length);
    await context.close();
  });

  it('tabs switch the list and the route; the bot card is on every tab but "Личные"', async () => {
    const { page, context } = await open(1);
    const all = await chatsOf(1);
    const bot = page.getByTestId('chats-list').getByRole('link', { name: 'ChatGPT' });
    await bot.waitFor();

    const cases: Array<[string, string, (c: ChatRow) => boolean, boolean]> = [
      ['Личные', '/chats/personal', (c) => c.company_id === null, false],
      ['АО «Горизонт»', '/chats/company/2', (c) => c.company_id === 2, true],
      ['Все', '/chats/all', () => true, true],
    ];
    for (const [tab, route, belongs, withBot] of cases) {
      await page.getByRole('tab', { name: tab }).click();
      await expect.poll(() => path(page)).toBe(route);
      // the route leads and the tab follows it a render later: until then the list is the last tab's
      await page.getByRole('tab', { name: tab, selected: true }).waitFor();
      const expected = all.filter(belongs).map((c) => c.id).sort((a, b) => a - b).slice(0, 15);
      await scrollToEnd(page);
      await expect.poll(async () => (await cardIds(page)).sort((a, b) => a - b).slice(0, 15)).toEqual(expected);
      expect(await bot.count()).toBe(withBot ? 1 : 0);
    }
    await context.close();
  });

  it('a viewer without a company has no bot card', async () => {
    const { page, context } = await open('maria_kuz');
    await expect.poll(() => cards(page).count()).toBeGreaterThan(0);
    expect(await page.getByTestId('chats-list').getByRole('link', { name: 'ChatGPT' }).count()).toBe(0);
    await context.close();
  });

  it.each([
    ['Маша', ['Маша Кузнецова'], false],
    ['gpt', [], true],
    ['(', [], false],
    ['книжный', ['Книжный клуб'], false],
  ])('search "%s" finds %j (bot card: %s)', async (text, names, withBot) => {
    const { page, context } = await open(1);
    await page.getByLabel('Поиск чатов').fill(text);
    await expect
      .poll(async () =>
        cards(page).evaluateAll((els) => els.filter((e) => e.getAttribute('data-chat-id') !== '0.1').map((e) => e.getAttribute('aria-label'))),
      )
      .toEqual(names);
    expect(await page.getByTestId('chats-list').getByRole('link', { name: 'ChatGPT' }).count()).toBe(withBot ? 1 : 0);
    if (!names.length && !withBot) await page.getByText('Ничего не найдено').waitFor();
    // the tab's list waits out of sight and out of reach: none of its cards takes the focus or is found
    const waiting = page.getByTestId('chats-list').locator('[hidden] [data-testid="chat-card"]').first();
    expect(await waiting.evaluate((el: HTMLElement) => (el.focus(), document.activeElement === el))).toBe(false);
    expect(await page.getByRole('link', { name: 'Дмитрий Соколов' }).count()).toBe(names.includes('Дмитрий Соколов') ? 1 : 0);
    await context.close();
  });

  it('a message from someone else moves their chat to the top with its unread badge, live', async () => {
    const { page, context } = await open(1);
    const maria = (await chatsOf(1)).find((c) => c.name === 'Маша Кузнецова')!;
    const mariaCard = card(page, 'Маша Кузнецова');
    await mariaCard.getByLabel(`Непрочитанных: ${maria.pending_messages_count}`).waitFor();
    expect((await cardIds(page)).indexOf(maria.id)).toBeGreaterThan(1);

    await api().as('maria_kuz', 'send', { chat_id: maria.id, text: 'Свежая новость из теста' });
    // the top, below the one pinned chat
    await expect.poll(() => cardIds(page).then((ids) => ids.indexOf(maria.id))).toBe(1);
    await mariaCard.getByText('Свежая новость из теста').waitFor();
    await mariaCard.getByLabel(`Непрочитанных: ${maria.pending_messages_count + 1}`).waitFor();
    await context.close();
  });

  it('a message that came just before the page was left is in the list at the next start, before the server answers', async () => {
    const { page, context } = await open(1);
    const maria = (await chatsOf(1)).find((c) => c.name === 'Маша Кузнецова')!;
    await expect.poll(async () => (await readQuerySnapshot(page)) !== null, { timeout: 10000 }).toBe(true);
    await api().as('maria_kuz', 'send', { chat_id: maria.id, text: 'Сказано перед уходом' });
    await card(page, 'Маша Кузнецова').getByText('Сказано перед уходом').waitFor();
    // left at once, long before the kept copy's usual write; the next start gets no answers at all
    await page.route('**/api/**', () => undefined);
    await page.reload();
    await card(page, 'Маша Кузнецова').getByText('Сказано перед уходом').waitFor({ timeout: 10000 });
    await context.close();
  });

  it('a chat with more than 99 unread shows "99+", and the viewer\'s read last message a double tick', async () => {
    const { page, context } = await open(1);
    const dmitry = (await chatsOf(1)).find((c) => c.name === 'Дмитрий Соколов')!;
    for (let i = 0; i < 60; i++) await api().as('d_sokolov', 'send', { chat_id: dmitry.id, text: `Ещё ${i}` });
    await card(page, 'Дмитрий Соколов').getByLabel('Непрочитанных: 99+').waitFor({ timeout: 20000 });
    await card(page, 'Книжный клуб').getByLabel('Прочитано').waitFor();
    await context.close();
  });
});

describe('the context menu', () => {
  const menuItem = (page: Page, name: string) => page.getByRole('menuitem', { name });

  it('mutes and unmutes; the mark survives a reload', async () => {
    const { page, context } = await open(1);
    const c = card(page, 'Маша Кузнецова');
    // a second right click closes the menu again
    await c.click({ button: 'right' });
    await menuItem(page, 'Выключить уведомления').waitFor();
    await c.click({ button: 'right' });
    await expect.poll(() => page.getByRole('menu').count()).toBe(0);
    await c.click({ button: 'right' });
    await menuItem(page, 'Выключить уведомления').click();
    await c.getByLabel('Без звука').waitFor();
    await page.reload();
    await c.getByLabel('Без звука').waitFor();
    await c.click({ button: 'right' });
    await menuItem(page, 'Включить уведомления').click();
    await expect.poll(() => c.getByLabel('Без звука').count()).toBe(0);
    await context.close();
  });

  it('a refused mute shows the chat as it was', async () => {
    const { page, context } = await open(1);
    await api().fail({ method: 'POST', path: '/api/v2/chats/*/mute', status: 500 });
    const c = card(page, 'Маша Кузнецова');
    await c.click({ button: 'right' });
    await menuItem(page, 'Выключить уведомления').click();
    await expect.poll(() => c.getByLabel('Без звука').count(), { timeout: 10000 }).toBe(0);
    // and nothing changed on the server: the next menu still offers to mute
    await c.click({ button: 'right' });
    await menuItem(page, 'Выключить уведомления').waitFor();
    await context.close();
  });

  it.each([
    ['a group is left', 'Поход на Эльбрус 🏔', 'Покинуть чат', 'Покинуть'],
    ['a private chat is deleted', 'Маша Кузнецова', 'Удалить чат', 'Да, удалить'],
  ])('%s after the question, and the open chat closes', async (_n, name, title, ok) => {
    const { page, context } = await open(1);
    const other = (await chatsOf(1)).find((c) => c.name === 'Иван Петров')!;
    await page.goto(`${base()}/chats/all/chat/${other.id}`);
    await page.getByTestId('chat-header').getByText('Иван Петров').waitFor();

    await card(page, name).click({ button: 'right' });
    await menuItem(page, 'Удалить чат').click();
    const dialog = page.getByRole('dialog');
    await dialog.getByText(title, { exact: true }).waitFor();
    await dialog.getByText('Вы действительно хотите удалить всю переписку и сам чат из списка чатов?').waitFor();
    await dialog.getByRole('button', { name: ok }).click();

    await expect.poll(() => card(page, name).count()).toBe(0);
    await expect.poll(() => path(page)).toBe('/chats/all');
    await page.getByText('Выберите чат, для начала диалога').waitFor();
    expect((await chatsOf(1)).some((c) => c.name === name)).toBe(false);
    await context.close();
  });

  it('a refused delete keeps the chat and the route', async () => {
    const { page, context } = await open(1);
    await api().fail({ method: 'DELETE', path: '/api/v2/chats/*', status: 500 });
    const other = (await chatsOf(1)).find((c) => c.name === 'Иван Петров')!;
    await card(page, 'Иван Петров').click();
    await expect.poll(() => path(page)).toBe(`/chats/all/chat/${other.id}`);
    await card(page, 'Маша Кузнецова').click({ button: 'right' });
    await menuItem(page, 'Удалить чат').click();
    const refused = page.waitForResponse((r) => r.request().method() === 'DELETE' && r.status() === 500);
    await page.getByRole('dialog').getByRole('button', { name: 'Да, удалить' }).click();
    await refused;
    await expect.poll(() => page.getByRole('dialog').count()).toBe(0);
    expect(await card(page, 'Маша Кузнецова').count()).toBe(1);
    expect(path(page)).toBe(`/chats/all/chat/${other.id}`);
    await context.close();
  });
});

describe('the chat-bot chat', () => {
  const botCard = (page: Page) => page.getByTestId('chats-list').getByRole('link', { name: 'ChatGPT' });
  const lines = (page: Page) => page.getByTestId('chat-gpt-line');

  it('answers "2 + 2", and its last line survives a restart of the page', async () => {
    const { page, context } = await open(1);
    await botCard(page).getByText('Чат с ботом').waitFor();
    await botCard(page).click();
    await expect.poll(() => path(page)).toBe('/chats/all/chat_gpt');
    await page.getByText('Напишите, чтобы получить ответ на ваш вопрос').waitFor();

    const field = page.getByLabel('Вопрос боту');
    await field.press('Enter'); // nothing to send
    await field.fill('2 + 2');
    await field.press('Enter');
    await expect(field.inputValue()).resolves.toBe('');
    await page.getByTestId('chat-gpt-lines').getByText('2 + 2 = 4').waitFor();
    await botCard(page).getByText('Бот: 2 + 2 = 4').waitFor();
    expect(await lines(page).evaluateAll((els) => els.map((e) => [e.getAttribute('data-role'), e.textContent]))).toEqual([
      ['assistant', '2 + 2 = 4'],
      ['user', '2 + 2'],
    ]);

    await page.reload();
    await botCard(page).getByText('Бот: 2 + 2 = 4').waitFor();
    // the history comes from the service again
    await page.getByTestId('chat-gpt-lines').getByText('2 + 2 = 4').waitFor();
    await context.close();
  });

  it('copies a line from its menu and shows the bot\'s profile', async () => {
    const { page, context } = await open(1, '/chats/all/chat_gpt');
    await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: base() });
    const field = page.getByLabel('Вопрос боту');
    await field.fill('5 + 7');
    await page.getByRole('button', { name: 'Отправить' }).click();
    const answer = page.getByTestId('chat-gpt-lines').getByText('5 + 7 = 12');
    await answer.click({ button: 'right' });
    await page.getByRole('menuitem', { name: 'Копировать текст' }).click();
    await expect.poll(() => page.evaluate(() => navigator.clipboard.readText())).toBe('5 + 7 = 12');
    await expect.poll(() => page.getByRole('menu').count()).toBe(0);

    await page.getByRole('button', { name: 'Профиль бота' }).click();
    const profile = page.getByTestId('chat-gpt-profile');
    await profile.getByText('@Tolvek ChatGPT').waitFor();
    await profile.getByText('в сети').waitFor();
    await context.close();
  });

  it('a refused question stays with its text, marked, and can be sent again', async () => {
    const { page, context } = await open(1, '/chats/all/chat_gpt');
    await api().fail({ method: 'POST', path: '/api/send-text', status: 500 });
    const field = page.getByLabel('Вопрос боту');
    await field.fill('Сколько будет 3 * 3?');
    await field.press('Enter');
    const retry = page.getByRole('button', { name: 'Не отправлено. Повторить' });
    await retry.waitFor();
    await page.getByTestId('chat-gpt-lines').getByText('Сколько будет 3 * 3?').waitFor();
    await expect.poll(() => page.getByTestId('chat-gpt-status').textContent()).toBe('Бот');
    await retry.click();
    await page.getByTestId('chat-gpt-lines').getByText('3 * 3 = 9').waitFor();
    expect(await retry.count()).toBe(0);
    await context.close();
  });

  it('clears the history after the question; a refused clear brings the lines back', async () => {
    const { page, context } = await open(1, '/chats/all/chat_gpt');
    const field = page.getByLabel('Вопрос боту');
    await field.fill('привет');
    await field.press('Enter');
    await expect.poll(() => lines(page).count()).toBe(2);

    const clear = async () => {
      await page.getByRole('button', { name: 'Очистить историю' }).click();
      const dialog = page.getByRole('dialog');
      await dialog.getByText('Вы действительно хотите удалить все сообщения в чате? При этом контекст сохранится').last().waitFor();
      await dialog.getByRole('button', { name: 'Да, очистить' }).last().click();
    };

    await api().fail({ method: 'POST', path: '/api/clear-history/*', status: 500 });
    await clear();
    await page.getByRole('alert').getByText('Не удалось очистить историю', { exact: false }).waitFor();
    await expect.poll(() => lines(page).count()).toBe(2);
    await botCard(page).getByText(/^Бот: Здравствуйте/).waitFor();

    // the list empties at once; the reload waits for the service's answer, or it could cut the request
    const cleared = page.waitForResponse((r) => r.url().includes('/api/clear-history/') && r.ok());
    await clear();
    await page.getByText('Напишите, чтобы получить ответ на ваш вопрос').waitFor();
    await botCard(page).getByText('Чат с ботом').waitFor();
    await cleared;
    await page.reload();
    await page.getByText('Напишите, чтобы получить ответ на ваш вопрос').waitFor();
    expect(await lines(page).count()).toBe(0);
    await context.close();
  });

  /**
   * Answers of the page's requests to `pattern` reach it only once `release` is called: the service answered
   * long before. `release` waits until the page has the answer and has drawn after it.
   */
  async function holdAnswers(page: Page, pattern: RegExp) {
    let letGo!: () => void;
    const released = new Promise<void>((r) => (letGo = r));
    let answered!: () => void;
    const taken = new Promise<void>((r) => (answered = r));
    await page.route(pattern, async (route) => {
      const response = await route.fetch();
      answered();
      await released;
      await route.fulfill({ response });
    });
    const release = async () => {
      const came = page.waitForResponse((r) => pattern.test(r.url()));
      letGo();
      await came;
      await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0))));
    };
    return { taken, release };
  }
  const shown = (page: Page) => lines(page).evaluateAll((els) => els.map((e) => [e.getAttribute('data-role'), e.textContent]));
  /** Types a question as a person does and waits for the bot's answer. */
  const ask = async (page: Page, question: string, answer: string) => {
    await typeInto(page.getByLabel('Вопрос боту'), question);
    await page.keyboard.press('Enter');
    await page.getByTestId('chat-gpt-lines').getByText(answer).waitFor();
  };

  it('a question asked before the history came keeps its place with its answer when the history, asked before it, comes', async () => {
    const { page, context } = await signIn(1, { viewport: { width: 1200, height: 720 } });
    const history = await holdAnswers(page, /\/api\/history\//);
    await page.goto(base() + '/chats/all/chat_gpt');
    await history.taken;
    await ask(page, '2 + 2', '2 + 2 = 4');
    // the empty history the service gave before the question
    await history.release();
    expect(await shown(page)).toEqual([
      ['assistant', '2 + 2 = 4'],
      ['user', '2 + 2'],
    ]);
    await context.close();
  });

  it('a question asked while a clear is on its way stays once the clear is done, as the service keeps it', async () => {
    const { page, context } = await open(1, '/chats/all/chat_gpt');
    await ask(page, '5 + 7', '5 + 7 = 12');
    // the history now holds those two lines
    await page.reload();
    await page.getByTestId('chat-gpt-lines').getByText('5 + 7 = 12').waitFor();

    const cleared = await holdAnswers(page, /\/api\/clear-history\//);
    await press(page.getByRole('button', { name: 'Очистить историю' }));
    await press(page.getByRole('dialog').getByRole('button', { name: 'Да, очистить' }));
    await cleared.taken;
    await ask(page, '2 + 2', '2 + 2 = 4');
    await cleared.release();
    const after = [
      ['assistant', '2 + 2 = 4'],
      ['user', '2 + 2'],
    ];
    expect(await shown(page)).toEqual(after);
    await page.reload();
    await page.getByTestId('chat-gpt-lines').getByText('2 + 2 = 4').waitFor();
    expect(await shown(page)).toEqual(after);
    await context.close();
  });
});

describe('the chat header', () => {
  it("writes the last-seen time in Russian (the date library's own words, which a build can lose)", async () => {
    const chat = (await chatsOf(1)).find((c) => c.name === 'Иван Петров')!;
    const { page, context } = await open(1, `/chats/all/chat/${chat.id}`);
    // Иван was last seen a few hours ago
    await expect
      .poll(() => page.getByTestId('chat-header').getByTestId('chat-header-subtitle').textContent(), { timeout: 15000 })
      .toMatch(/^(Сегодня|Вчера), в \d{1,2}:\d{2}$/);
    await context.close();
  });

  it.each([
    ['Иван Петров', 'Иван Петров', true],
    ['Удаленный аккаунт', 'Удаленный аккаунт', false],
    ['Поход на Эльбрус 🏔', '5 участников', true],
  ])('%s: subtitle "%s", video call offered: %s', async (name, subtitle, call) => {
    const chat = (await chatsOf(1)).find((c) => c.name === name)!;
    const { page, context } = await open(1, `/chats/all/chat/${chat.id}`);
    const header = page.getByTestId('chat-header');
    await header.getByText(name, { exact: true }).first().waitFor();
    if (name !== subtitle) await expect.poll(() => header.getByTestId('chat-header-subtitle').textContent()).toBe(subtitle);
    expect(await header.getByRole('button', { name: 'Видеозвонок' }).count()).toBe(call ? 1 : 0);
    // the search button opens and closes the search in the chat
    const search = header.getByRole('button', { name: 'Поиск по чату' });
    await search.click();
    // below 1400 px the search takes the chat's place; closing it gives the chat back
    await page.getByTestId('search-messages').waitFor();
    await page.getByRole('button', { name: 'Закрыть поиск' }).click();
    await expect.poll(() => search.getAttribute('class')).not.toMatch(/active/);
    expect(path(page)).toMatch(/^\/chats\/all\/chat\/\d+$/);
    await context.close();
  });
});

describe('the chat dialogs from the page', () => {
  it('the title bar starts a new chat, and the header opens the chat\'s profile', async () => {
    const chat = (await chatsOf(1)).find((c) => c.name === 'Поход на Эльбрус 🏔')!;
    const { page, context } = await open(1, `/chats/all/chat/${chat.id}`);
    await page.getByRole('button', { name: 'Новое сообщение' }).click();
    await page.getByRole('dialog').getByRole('button', { name: 'Создать группу' }).waitFor();
    await page.keyboard.press('Escape');
    await expect.poll(() => page.getByRole('dialog').count()).toBe(0);

    await page.getByTestId('chat-header').getByRole('button', { name: 'Профиль чата' }).click();
    await page.getByRole('dialog').getByText('Поход на Эльбрус 🏔').first().waitFor();
    await context.close();
  });
});

describe('the layout', () => {
  it('starts 375 px wide, follows the handle and ignores drags nearer than 375 px', async () => {
    const { page, context } = await open(1);
    const pane = page.getByTestId('chats-list-pane');
    const width = () => pane.evaluate((el) => Math.round(el.getBoundingClientRect().width));
    expect(await width()).toBe(375);
    expect(await page.evaluate(() => localStorage.getItem('chat_list_width'))).toBe('375px');

    const left = await page.getByTestId('chats-page').evaluate((el) => el.getBoundingClientRect().left);
    const handle = await page.getByRole('separator', { name: 'Ширина списка чатов' }).boundingBox();
    await page.mouse.move(handle!.x + 2, handle!.y + 100);
    await page.mouse.down();
    await page.mouse.move(left + 300, 300, { steps: 4 });
    expect(await width()).toBe(375);
    await page.mouse.move(left + 480, 300, { steps: 4 });
    await page.mouse.up();
    await page.mouse.move(left + 600, 300, { steps: 4 });
    expect(await width()).toBe(480);
    expect(await page.evaluate(() => localStorage.getItem('chat_list_width'))).toBe('480px');
    await page.reload();
    await page.getByTestId('chats-list').waitFor();
    expect(await width()).toBe(480);
    await context.close();
  });

  it('a drag past the widest list stores the width that is shown', async () => {
    const { page, context } = await open(1);
    const pane = page.getByTestId('chats-list-pane');
    const width = () => pane.evaluate((el) => Math.round(el.getBoundingClientRect().width));
    const box = await page.getByTestId('chats-page').evaluate((el) => {
      const r = el.getBoundingClientRect();
      return { left: r.left, width: r.width };
    });
    const handle = await page.getByRole('separator', { name: 'Ширина списка чатов' }).boundingBox();
    await page.mouse.move(handle!.x + 2, handle!.y + 100);
    await page.mouse.down();
    await page.mouse.move(box.left + box.width - 10, 300, { steps: 4 });
    await page.mouse.up();
    const shown = await width();
    expect(shown).toBeLessThan(box.width - 300);
    expect(await page.evaluate(() => localStorage.getItem('chat_list_width'))).toBe(`${shown}px`);
    await context.close();
  });

  it('at 700 px opening a chat hides the list, and the header goes back to it', async () => {
    const { page, context } = await open(1, '/chats/all', { width: 700, height: 720 });
    await card(page, 'Иван Петров').click();
    await page.getByTestId('chat-header').getByText('Иван Петров').waitFor();
    expect(await page.getByTestId('chats-list-pane').count()).toBe(0);
    await page.getByTestId('chat-header').getByRole('button', { name: 'Назад' }).click();
    await page.getByTestId('chats-list').waitFor();
    expect(path(page)).toBe('/chats/all');
    await context.close();
  });
});
