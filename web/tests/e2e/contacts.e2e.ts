import { describe, expect, it } from 'vitest';
import type { BrowserContext, Locator, Page, Route } from 'playwright-core';
import { useBrowser } from './browser';
import { press, typeInto } from './person';

// The contacts change the backend's data, so this file has a backend of its own.
const suite = useBrowser({ ownBackend: true });

// wide enough for the list and the profile side by side
const WIDE = { width: 1280, height: 800 };

/** A new window signed in as `user`, or a second one of `context`. */
const signedIn = (user: string, context?: BrowserContext) => suite.signIn(user, context ? { context } : { viewport: WIDE });

async function open(page: Page, path: string) {
  await page.goto(suite.base() + path);
  await page.getByRole('heading', { name: 'Контакты' }).waitFor();
}

const path = (page: Page) => new URL(page.url()).pathname;
// generous for a loaded two-core machine; a condition that holds ends the wait at once
const poll = <T,>(read: () => T | Promise<T>) => expect.poll(read, { timeout: 15000 });
const list = (page: Page) => page.getByTestId('contacts-list');
const profile = (page: Page) => page.getByTestId('profile');
/** The innermost department section titled `name`. */
const department = (page: Page, name: string) =>
  page.getByTestId('department').filter({ has: page.getByRole('button', { name, exact: true }) }).last();
const cards = (section: Locator) => section.getByTestId('card-row');
const openDepartment = (page: Page, name: string) => page.getByRole('button', { name, exact: true }).click();

describe('the corporate directory', () => {
  it('opens three levels deep and pages only the department being scrolled', async () => {
    const { page, context, errors } = await signedIn('anna_smirnova');
    await open(page, '/contacts/company/1');
    expect(await page.getByRole('tab', { name: 'ООО «Северный ветер»' }).getAttribute('aria-selected')).toBe('true');

    for (const name of ['Разработка', 'Бэкенд', 'Платформа']) await openDepartment(page, name);
    await department(page, 'Платформа').getByText('Роман Зайцев').waitFor();
    // a registered employee shows a position, one without an account says so
    await poll(() => cards(department(page, 'Платформа')).count()).toBe(3);

    // two departments longer than a page (21 and 18 employees), the lower one opened first
    await openDepartment(page, 'Продажи');
    await openDepartment(page, 'Регион «Юг»');
    await poll(() => cards(department(page, 'Регион «Юг»')).count()).toBe(15);
    await openDepartment(page, 'Регион «Север»');
    await poll(() => cards(department(page, 'Регион «Север»')).count()).toBe(15);

    // the end of the one opened first comes into view: it grows, the one opened last does not
    await cards(department(page, 'Регион «Юг»')).last().scrollIntoViewIfNeeded();
    await poll(() => cards(department(page, 'Регион «Юг»')).count()).toBe(21);
    expect(await cards(department(page, 'Регион «Север»')).count()).toBe(15);

    await cards(department(page, 'Регион «Север»')).last().scrollIntoViewIfNeeded();
    await poll(() => cards(department(page, 'Регион «Север»')).count()).toBe(18);
    expect(await cards(department(page, 'Регион «Юг»')).count()).toBe(21);

    // a registered employee without a position is not taken for one without an account
    const south = department(page, 'Регион «Юг»');
    await expect(cards(south).filter({ hasText: 'Елена Попова' }).textContent()).resolves.toContain('Должность не указана');
    await expect(cards(department(page, 'Платформа')).filter({ hasText: 'Роман Зайцев' }).textContent()).resolves.toContain('Архитектор');
    expect(errors).toEqual([]);
    await context.close();
  });

  it('reaches sub-departments beyond the first page', async () => {
    const { page, context } = await signedIn('anna_smirnova');
    await open(page, '/contacts/company/1');
    await openDepartment(page, 'Филиалы');
    const branches = department(page, 'Филиалы').getByTestId('department');
    await poll(() => branches.count()).toBe(20);
    await page.getByRole('button', { name: 'Показать ещё отделы' }).click();
    await poll(() => branches.count()).toBe(22);
    await page.getByRole('button', { name: 'Филиал №22 (Мурманск)' }).waitFor();
    await expect(page.getByRole('button', { name: 'Показать ещё отделы' }).count()).resolves.toBe(0);
    await context.close();
  });

  it('shows each employee status with its own label', async () => {
    const { page, context } = await signedIn('anna_smirnova');
    await open(page, '/contacts/company/1');
    await openDepartment(page, 'Продажи');
    await openDepartment(page, 'Регион «Север»');
    const cases: Array<[string, string]> = [
      ['Андрей Гусев', 'В офисе'],
      ['Дарья Медведева', 'Работает из дома'],
      ['Николай Баранов', 'В командировке'],
      ['Юлия Семенова', 'В отпуске'],
      ['Артём Куликов', 'На больничном'],
      ['Ксения Воробьёва', 'Недоступен'],
    ];
    for (const [name, label] of cases) {
      await department(page, 'Регион «Север»').getByText(name, { exact: true }).click();
      await profile(page).getByRole('heading', { name }).waitFor();
      await expect(profile(page).locator('[data-status]').textContent(), name).resolves.toBe(label);
      expect(path(page)).toMatch(/^\/contacts\/company\/1\/department\/\d+\/employee\/\d+$/);
    }
    // these have no account: no status line and no details, the company card still shows, nothing to write to
    await profile(page).getByTestId('company-card').getByText('ООО «Северный ветер»').waitFor();
    expect(await profile(page).getByTestId('status-line').count()).toBe(0);
    expect(await profile(page).getByText('Никнейм').count()).toBe(0);
    expect(await page.getByRole('button', { name: 'Написать' }).isDisabled()).toBe(true);
    await context.close();
  });

  it('searches employees under a company tab and contacts under "Личные"', async () => {
    const { page, context } = await signedIn('anna_smirnova');
    const asked: string[] = [];
    page.on('request', (r) => r.url().includes('/search/employees-contacts/') && asked.push(new URL(r.url()).pathname));
    await open(page, '/contacts/company/1');
    await page.getByRole('textbox', { name: 'Поиск' }).fill('Зайцев');
    await list(page).getByText('Роман Зайцев').waitFor();
    // the text travels as one path segment
    await page.getByRole('textbox', { name: 'Поиск' }).fill('a/b?c');
    await list(page).getByText('Пользователей с таким именем не найдено').waitFor();
    expect(asked).toContain('/api/v2/search/employees-contacts/a%2Fb%3Fc');
    await page.getByRole('tab', { name: 'Личные' }).click();
    await poll(() => path(page)).toBe('/contacts/personal');
    // a contact without an account is never found
    await page.getByRole('textbox', { name: 'Поиск' }).fill('Галина');
    await list(page).getByText('Пользователей с таким именем не найдено').waitFor();
    await page.getByRole('textbox', { name: 'Поиск' }).fill('Маша');
    await list(page).getByText('Маша Кузнецова').waitFor();
    await context.close();
  });
});

describe('how the directory is drawn', () => {
  it("keeps the departments' arrows off the divider at the list's right edge", async () => {
    const { page, context } = await signedIn('anna_smirnova');
    await open(page, '/contacts/company/1');
    const header = page.getByRole('button', { name: 'Разработка', exact: true });
    await header.waitFor();
    const edge = await list(page).evaluate((el) => el.getBoundingClientRect().right);
    const arrow = await header.locator('svg').last().evaluate((el) => el.getBoundingClientRect().right);
    // as far from the right edge as the names are from the left one
    expect(edge - arrow).toBeGreaterThanOrEqual(12);
    await context.close();
  });

  it('puts an online dot on the round picture, not beside it on the corner of its box', async () => {
    const { page, context } = await signedIn('anna_smirnova');
    await open(page, '/contacts/personal');
    const dot = list(page).getByTestId('avatar-status').first();
    await dot.waitFor();
    const { avatar, mark } = await dot.evaluate((el) => {
      const box = (e: Element) => e.getBoundingClientRect();
      return { avatar: box(el.parentElement!), mark: box(el) };
    });
    const radius = avatar.width / 2;
    const off = Math.hypot(mark.x + mark.width / 2 - (avatar.x + radius), mark.y + mark.height / 2 - (avatar.y + radius));
    // its outer edge at most 2 px (and a pixel of rounding) beyond the circle, its centre on the picture
    expect(off + mark.width / 2).toBeLessThanOrEqual(radius + 3);
    expect(off).toBeLessThan(radius);
    await context.close();
  });
});

describe('the contacts page', () => {
  it('shows one pane at 1024 px and both from 1025 px; a viewer without companies has no tabs', async () => {
    const { page, context } = await signedIn('anna_smirnova');
    const panel = page.getByRole('complementary', { name: 'Список контактов' });
    await page.setViewportSize({ width: 1024, height: 720 });
    await open(page, '/contacts/personal');
    await page.getByText('Выберите контакт').waitFor({ state: 'detached' });
    await list(page).getByText('Маша Кузнецова').click();
    await profile(page).getByRole('heading', { name: 'Маша Кузнецова' }).waitFor();
    await panel.waitFor({ state: 'detached' });
    await page.setViewportSize({ width: 1025, height: 720 });
    await panel.waitFor();
    await profile(page).getByRole('heading', { name: 'Маша Кузнецова' }).waitFor();
    // narrow again, the profile leads back to the list
    await page.setViewportSize({ width: 1024, height: 720 });
    await page.getByRole('button', { name: 'Назад к списку' }).click();
    await poll(() => path(page)).toBe('/contacts/personal');
    await list(page).getByText('Маша Кузнецова').waitFor();

    // a company of someone else: no tab is active and the personal contacts show
    await open(page, '/contacts/company/99');
    await list(page).getByText('Маша Кузнецова').waitFor();
    await expect(page.getByRole('tab', { selected: true }).count()).resolves.toBe(0);
    await context.close();

    const tokens = await suite.api().login('maria_kuz');
    const made = await fetch(`${suite.base()}/api/v2/contacts/create`, {
      method: 'POST',
      headers: { 'content-type': 'application/json', authorization: `Bearer ${tokens.access_token}` },
      body: JSON.stringify({ first_name: 'Аня', last_name: 'Смирнова', phone: '+79161110001' }),
    });
    expect(made.status).toBe(200);
    const maria = await signedIn('maria_kuz');
    await open(maria.page, '/contacts/personal');
    await list(maria.page).getByText('Аня Смирнова').waitFor();
    expect(await maria.page.getByRole('tab').count()).toBe(0);
    await maria.context.close();
  });
});

describe('personal contacts', () => {
  it('are added by phone, renamed, muted and deleted after a question, and the other window follows', async () => {
    const { page: a, context, errors } = await signedIn('anna_smirnova');
    const { page: b } = await signedIn('anna_smirnova', context);
    await Promise.all([open(a, '/contacts/personal'), open(b, '/contacts/personal')]);
    await a.bringToFront();
    await list(a).getByText('Маша Кузнецова').waitFor();
    await list(b).getByText('Маша Кузнецова').waitFor();

    const sent: unknown[] = [];
    a.on('request', (r) => r.url().endsWith('/api/v2/contacts/create') && sent.push(r.postDataJSON()));

    await a.getByRole('button', { name: 'Добавить контакт' }).click();
    const dialog = a.getByRole('dialog');
    const add = dialog.getByRole('button', { name: 'Добавить' });
    await dialog.getByRole('textbox', { name: 'Имя', exact: true }).fill('Михаил');
    const phone = dialog.getByRole('textbox', { name: 'Номер телефона' });
    await phone.fill('9035550199');
    await dialog.getByText('Номер не найден в Tolvek').waitFor();
    expect(await add.isDisabled()).toBe(true);
    await phone.fill('9161110013');
    await poll(() => add.isEnabled()).toBe(true);
    await add.click();
    await a.getByRole('status').filter({ hasText: 'Контакт 9161110013 добавлен' }).waitFor();
    expect(sent).toEqual([{ first_name: 'Михаил', phone: '+79161110013' }]);
    await list(a).getByText('Михаил', { exact: true }).waitFor();
    await list(b).getByText('Михаил', { exact: true }).waitFor();

    // a page in the background draws no frames: the one acted on comes to the front
    for (const p of [b, a]) {
      await p.bringToFront();
      await list(p).getByText('Михаил', { exact: true }).click();
    }
    await profile(b).getByRole('heading', { name: 'Михаил' }).waitFor();

    // rename
    await a.getByRole('button', { name: 'Ещё' }).click();
    await a.getByRole('menuitem', { name: 'Редактировать контакт' }).click();
    const rename = a.getByRole('dialog');
    await rename.getByRole('button', { name: 'Сохранить' }).click();
    await rename.getByText('Введите фамилию контакта').waitFor();
    await rename.getByRole('textbox', { name: 'Имя' }).fill('Миша');
    await rename.getByRole('textbox', { name: 'Фамилия' }).fill('Орлов');
    await rename.getByRole('button', { name: 'Сохранить' }).click();
    await rename.waitFor({ state: 'detached' });
    await profile(a).getByRole('heading', { name: 'Миша Орлов' }).waitFor();
    await profile(b).getByRole('heading', { name: 'Миша Орлов' }).waitFor();
    await list(b).getByText('Миша Орлов').waitFor();

    // mute, seen in both windows
    await a.getByRole('button', { name: 'Выключить уведомления' }).click();
    await a.getByRole('button', { name: 'Включить уведомления' }).waitFor();
    await b.getByRole('button', { name: 'Включить уведомления' }).waitFor();

    // delete: nothing happens before the answer, and "Отмена" keeps the contact
    let deletes = 0;
    a.on('request', (r) => r.method() === 'DELETE' && r.url().endsWith('/api/v2/contacts') && deletes++);
    const askDelete = async () => {
      await a.getByRole('button', { name: 'Ещё' }).click();
      await a.getByRole('menuitem', { name: 'Удалить' }).click();
      await a.getByText('Удалить контакт?').waitFor();
    };
    await askDelete();
    await a.getByRole('button', { name: 'Отмена' }).click();
    await a.getByText('Удалить контакт?').waitFor({ state: 'detached' });
    expect(deletes).toBe(0);
    await askDelete();
    await a.getByRole('dialog').getByRole('button', { name: 'Удалить' }).click();
    await poll(() => path(a)).toBe('/contacts/personal');
    expect(deletes).toBe(1);
    await a.getByText('Выберите контакт').waitFor();
    await list(a).getByText('Миша Орлов').waitFor({ state: 'detached' });
    await list(b).getByText('Миша Орлов').waitFor({ state: 'detached' });
    await profile(b).getByText('Контакт не найден').waitFor();
    expect(errors).toEqual([]);
    await context.close();
  });

  it('never sends a number whose check has not passed, nor an earlier one while a check runs', async () => {
    const { page, context } = await signedIn('anna_smirnova');
    // the checks answer only when the test lets them, one number at a time
    const held = new Map<string, Route>();
    await page.route('**/api/v2/check-identifier?**', (route) => {
      held.set(new URL(route.request().url()).searchParams.get('identifier') ?? '', route);
    });
    const release = async (number: string) => {
      await poll(() => held.has(number)).toBe(true);
      await held.get(number)!.continue();
      held.delete(number);
    };
    await open(page, '/contacts/personal');
    await page.getByRole('button', { name: 'Добавить контакт' }).click();
    const dialog = page.getByRole('dialog');
    const add = dialog.getByRole('button', { name: 'Добавить' });
    const phone = dialog.getByRole('textbox', { name: 'Номер телефона' });
    await dialog.getByRole('textbox', { name: 'Имя', exact: true }).fill('Ольга');

    // a complete number that exists, still being checked: not yet addable
    await phone.fill('9161110008');
    await poll(() => held.has('+79161110008')).toBe(true);
    expect(await add.isDisabled()).toBe(true);
    // the number changes to one without an account before the first answer comes
    await phone.fill('9035550199');
    await release('+79035550199');
    await dialog.getByText('Номер не найден в Tolvek').waitFor();
    await release('+79161110008');
    // the late "exists" of the earlier number changes nothing
    await dialog.getByText('Номер не найден в Tolvek').waitFor();
    expect(await add.isDisabled()).toBe(true);

    // an incomplete number is never asked about, and clears the error
    await phone.fill('916111');
    await dialog.getByText('Номер не найден в Tolvek').waitFor({ state: 'detached' });
    expect(held.size).toBe(0);
    expect(await add.isDisabled()).toBe(true);
    await context.close();
  });
});

describe('contact actions without a connection', () => {
  const OFFLINE = 'Нет соединения с сервером';

  it('adding, renaming, muting and deleting fail at once and say so; nothing looks done', async () => {
    const { page, context } = await signedIn('anna_smirnova');
    await open(page, '/contacts/personal');
    await press(list(page).getByText('Маша Кузнецова'));
    await profile(page).getByRole('heading', { name: 'Маша Кузнецова' }).waitFor();
    const contactsBefore = await page.evaluate(async () => (await fetch('/api/v2/contacts/registered', {
      headers: { authorization: `Bearer ${JSON.parse(localStorage.getItem('viewer_storage')!).tokens.access_token}` },
    })).json());

    // adding: the number is checked while online, then the connection goes
    await press(page.getByRole('button', { name: 'Добавить контакт' }));
    const dialog = page.getByRole('dialog');
    const add = dialog.getByRole('button', { name: 'Добавить' });
    await typeInto(dialog.getByRole('textbox', { name: 'Имя', exact: true }), 'Михаил');
    await typeInto(dialog.getByRole('textbox', { name: 'Номер телефона' }), '9161110013');
    await poll(() => add.isEnabled()).toBe(true);
    await context.setOffline(true);
    await press(add);
    await poll(() => dialog.getByRole('alert').textContent()).toBe(OFFLINE);
    expect(await add.getAttribute('aria-busy')).toBeNull();
    expect(await page.getByRole('status').filter({ hasText: 'добавлен' }).count()).toBe(0);
    await press(dialog.getByRole('button', { name: 'Закрыть' }));
    await dialog.waitFor({ state: 'detached' });

    // renaming
    await press(page.getByRole('button', { name: 'Ещё' }));
    await press(page.getByRole('menuitem', { name: 'Редактировать контакт' }));
    const rename = page.getByRole('dialog');
    await typeInto(rename.getByRole('textbox', { name: 'Фамилия' }), 'Новая');
    await press(rename.getByRole('button', { name: 'Сохранить' }));
    await poll(() => rename.getByRole('alert').textContent()).toBe(OFFLINE);
    await press(rename.getByRole('button', { name: 'Закрыть' }));
    await rename.waitFor({ state: 'detached' });

    // muting keeps its mark as it was and says why
    await press(page.getByRole('button', { name: 'Выключить уведомления' }));
    await page.getByRole('status').filter({ hasText: 'Не удалось выключить уведомления' }).waitFor();
    expect(await page.getByRole('status').filter({ hasText: OFFLINE }).count()).toBeGreaterThan(0);
    expect(await page.getByRole('button', { name: 'Выключить уведомления' }).count()).toBe(1);

    // deleting stays on the contact
    await press(page.getByRole('button', { name: 'Ещё' }));
    await press(page.getByRole('menuitem', { name: 'Удалить' }));
    await press(page.getByRole('dialog').getByRole('button', { name: 'Удалить' }));
    await page.getByRole('status').filter({ hasText: 'Не удалось удалить контакт' }).waitFor();
    expect(path(page)).toMatch(/^\/contacts\/personal\/contact\//);
    await profile(page).getByRole('heading', { name: 'Маша Кузнецова' }).waitFor();

    await context.setOffline(false);
    const contactsAfter = await page.evaluate(async () => (await fetch('/api/v2/contacts/registered', {
      headers: { authorization: `Bearer ${JSON.parse(localStorage.getItem('viewer_storage')!).tokens.access_token}` },
    })).json());
    expect(contactsAfter).toEqual(contactsBefore);
    await context.close();
  });
});

describe('what a contact profile shows stays true', () => {
  async function addContact(tokens: { access_token: string }, first_name: string, phone: string) {
    const r = await fetch(`${suite.base()}/api/v2/contacts/create`, {
      method: 'POST',
      headers: { authorization: `Bearer ${tokens.access_token}`, 'content-type': 'application/json' },
      body: JSON.stringify({ first_name, last_name: 'Тестова', phone }),
    });
    expect(r.ok).toBe(true);
  }

  it('going back after deleting a contact never shows it again with live actions', async () => {
    const { page, context, tokens } = await signedIn('anna_smirnova');
    await addContact(tokens, 'Наталья', '+79161110012');
    await open(page, '/contacts/personal');
    await press(list(page).getByText('Наталья Тестова'));
    await profile(page).getByRole('heading', { name: 'Наталья Тестова' }).waitFor();
    const contactPath = path(page);
    await press(page.getByRole('button', { name: 'Ещё' }));
    await press(page.getByRole('menuitem', { name: 'Удалить' }));
    await press(page.getByRole('dialog').getByRole('button', { name: 'Удалить' }));
    await poll(() => path(page)).toBe('/contacts/personal');
    await list(page).getByText('Наталья Тестова').waitFor({ state: 'detached' });

    await page.goBack();
    await page.getByRole('heading', { name: 'Контакты' }).waitFor();
    expect(path(page)).not.toBe(contactPath);
    expect(await profile(page).getByRole('heading', { name: 'Наталья Тестова' }).count()).toBe(0);
    expect(await page.getByRole('button', { name: 'Выключить уведомления' }).count()).toBe(0);
    await context.close();
  });

  it('a second press on "Ещё" closes the menu it opened', async () => {
    const { page, context } = await signedIn('anna_smirnova');
    await open(page, '/contacts/personal');
    await press(list(page).getByText('Маша Кузнецова'));
    await profile(page).getByRole('heading', { name: 'Маша Кузнецова' }).waitFor();
    const more = page.getByRole('button', { name: 'Ещё' });
    await press(more);
    await page.getByRole('menuitem', { name: 'Редактировать контакт' }).waitFor();
    await press(more);
    await page.getByRole('menuitem', { name: 'Редактировать контакт' }).waitFor({ state: 'detached' });
    expect(await more.getAttribute('aria-expanded')).toBe('false');
    // and a third opens it again
    await press(more);
    await page.getByRole('menuitem', { name: 'Редактировать контакт' }).waitFor();
    await context.close();
  });

  it("an employee's mute button is shown unavailable, since it has nothing to act on", async () => {
    const { page, context } = await signedIn('anna_smirnova');
    await open(page, '/contacts/company/1');
    for (const name of ['Разработка', 'Бэкенд', 'Платформа']) await press(page.getByRole('button', { name, exact: true }));
    await press(department(page, 'Платформа').getByText('Роман Зайцев'));
    await profile(page).getByRole('heading', { name: 'Роман Зайцев' }).waitFor();
    expect(await profile(page).getByRole('button', { name: 'Выключить уведомления' }).isDisabled()).toBe(true);
    await context.close();
  });

  it('a phone check that failed is asked again by "Добавить" without changing a digit', async () => {
    const { page, context } = await signedIn('anna_smirnova');
    await open(page, '/contacts/personal');
    await suite.api().fail({ method: 'GET', path: '/api/v2/check-identifier', status: 500 });
    await press(page.getByRole('button', { name: 'Добавить контакт' }));
    const dialog = page.getByRole('dialog');
    const add = dialog.getByRole('button', { name: 'Добавить' });
    await typeInto(dialog.getByRole('textbox', { name: 'Имя', exact: true }), 'Сергей');
    await typeInto(dialog.getByRole('textbox', { name: 'Номер телефона' }), '9161110008');
    await dialog.getByText('Не удалось проверить номер').waitFor();
    await poll(() => add.isEnabled()).toBe(true);
    await press(add);
    await page.getByRole('status').filter({ hasText: 'Контакт 9161110008 добавлен' }).waitFor();
    await list(page).getByText('Сергей', { exact: true }).waitFor();
    await context.close();
  });
});

describe('the private chat from a profile', () => {
  type TestChat = { id: number; is_group: boolean; company_id: number | null; name: string };
  const chatsOf = async (user: number) => ((await (await fetch(`${suite.base()}/test/chats?user=${user}`)).json()) as { chats: TestChat[] }).chats;

  it('opens the existing chat or makes it once when missing, for contacts and employees', async () => {
    const ivan = await signedIn('ivan_petrov');
    const before = await chatsOf(2);
    const withAnna = before.find((c) => !c.is_group && !c.company_id && c.name.includes('Аня'))!;
    expect(withAnna).toBeDefined();
    await open(ivan.page, '/contacts/personal');
    await list(ivan.page).getByText('Аня Смирнова').click();
    await profile(ivan.page).getByRole('heading', { name: 'Аня Смирнова' }).waitFor();
    await ivan.page.getByRole('button', { name: 'Написать' }).click();
    await poll(() => path(ivan.page)).toBe(`/chats/personal/chat/${withAnna.id}`);
    expect((await chatsOf(2)).length).toBe(before.length);

    // no chat with Михаил yet: made, opened, and the same one the next time
    await open(ivan.page, '/contacts/personal');
    await list(ivan.page).getByText('Михаил Орлов').click();
    await profile(ivan.page).getByRole('heading', { name: 'Михаил Орлов' }).waitFor();
    await ivan.page.getByRole('button', { name: 'Написать' }).dblclick();
    await poll(() => path(ivan.page)).toMatch(/^\/chats\/personal\/chat\/\d+$/);
    const made = Number(path(ivan.page).split('/').pop());
    const after = await chatsOf(2);
    expect(after.length).toBe(before.length + 1);
    expect(after.find((c) => c.id === made)).toMatchObject({ is_group: false, company_id: null });
    await ivan.page.goBack();
    await ivan.page.getByRole('button', { name: 'Написать' }).click();
    await poll(() => path(ivan.page)).toBe(`/chats/personal/chat/${made}`);
    expect((await chatsOf(2)).length).toBe(before.length + 1);
    await ivan.context.close();

    const anna = await signedIn('anna_smirnova');
    const annaBefore = await chatsOf(1);
    const withOlga = annaBefore.find((c) => !c.is_group && c.company_id === 1)!;
    await open(anna.page, '/contacts/company/1');
    await openDepartment(anna.page, 'Руководство');
    await department(anna.page, 'Руководство').getByText('Ольга', { exact: false }).first().click();
    await anna.page.getByRole('button', { name: 'Написать' }).click();
    await poll(() => path(anna.page)).toBe(`/chats/company/1/chat/${withOlga.id}`);

    await open(anna.page, '/contacts/company/1');
    await openDepartment(anna.page, 'Разработка');
    await openDepartment(anna.page, 'Фронтенд');
    await department(anna.page, 'Фронтенд').getByText('Алексей', { exact: false }).first().click();
    await anna.page.getByRole('button', { name: 'Написать' }).click();
    await poll(() => path(anna.page)).toMatch(/^\/chats\/company\/1\/chat\/\d+$/);
    const companyChat = Number(path(anna.page).split('/').pop());
    const annaAfter = await chatsOf(1);
    expect(annaAfter.length).toBe(annaBefore.length + 1);
    expect(annaAfter.find((c) => c.id === companyChat)).toMatchObject({ is_group: false, company_id: 1 });
    await anna.context.close();
  });
});
