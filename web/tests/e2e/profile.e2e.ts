import { describe, expect, inject, it } from 'vitest';
import type { Page } from 'playwright-core';
import { FAKE_MEDIA, newPage, useBrowser } from './browser';
import { control, tokensScript } from './control';
import { press, reach, typeInto, typeKeys, wheelInMiddleTo } from './person';

const base = inject('backendUrl');
const backend = control(base);
const suite = useBrowser({ args: FAKE_MEDIA, reset: true, clearFailures: true });

// a 1×1 PNG: enough for the backend to take it as a picture
const PNG = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==',
  'base64',
);
const picture = { name: 'me.png', mimeType: 'image/png', buffer: PNG };

const WAIT = 20000;
// every wait leaves room for a loaded two-core machine
const poll = <T>(fn: () => T | Promise<T>, options: { timeout?: number } = {}) => expect.poll(fn, { timeout: WAIT, ...options });

const path = (page: Page) => new URL(page.url()).pathname;
const waitForPath = (page: Page, p: string | RegExp) =>
  poll(() => path(page))[typeof p === 'string' ? 'toBe' : 'toMatch'](p as never);

/** The profile as the backend holds it, read with a session of the same user. */
async function profileOf(user: number | string) {
  const { access_token } = await backend.login(user);
  const r = await fetch(`${base}/api/v2/profile`, { headers: { authorization: `Bearer ${access_token}` } });
  return (await r.json()).data as { user: Record<string, unknown>; companies: { id: number; name: string }[] };
}

async function companyChats(user: number | string, companyId: number) {
  const { access_token } = await backend.login(user);
  const r = await fetch(`${base}/api/v2/chats/for-company/${companyId}?page=1&per_page=20`, {
    headers: { authorization: `Bearer ${access_token}` },
  });
  return r.ok ? ((await r.json()).data as { name: string }[]).map((c) => c.name) : r.status;
}

/** A page already signed in as `user`, opened at `at`. */
async function signedIn(user: number | string, at: string, { clock = false } = {}) {
  const tokens = await backend.login(user);
  const { page, context } = await newPage(suite.browser());
  await context.addInitScript(tokensScript(tokens));
  // a page clock that runs as usual until a test moves it on
  if (clock) await context.clock.install();
  await page.goto(base + at);
  return { page, context };
}

/** A number the backend does not know signs up through the phone form of the sign-in page. */
async function signUpByPhone(phone: string, viewport = { width: 1024, height: 720 }) {
  const { page, context } = await newPage(suite.browser(), { viewport });
  await page.goto(base + '/');
  await poll(() => page.url(), { timeout: 30000 }).toMatch(/\/oauth\/authorize\?/);
  await page.locator('#phone').fill(phone);
  await page.locator('#code').fill('12345');
  await page.getByRole('button', { name: 'Войти' }).click();
  await waitForPath(page, '/filling_profile');
  return { page, context };
}

const alertText = (page: Page) => page.getByRole('alert').first();

describe('first-run profile filling', () => {
  it('a new user fills the three steps, sees refusals and a failed save, and lands in the chats', async () => {
    const { page, context } = await signUpByPhone('+79990001122');
    const next = page.getByRole('button', { name: 'Далее' });
    const nickname = page.getByRole('textbox', { name: 'nickname' });

    await page.getByText('Придумайте никнейм').waitFor();
    expect(await page.locator('[aria-current="step"]').textContent()).toBe('1');
    await nickname.fill('anna');
    await next.click();
    await poll(() => alertText(page).textContent()).toBe('Слишком короткий nickname');
    await nickname.fill('anna_smirnova');
    await next.click();
    await poll(() => alertText(page).textContent()).toBe('Такой никнейм уже занят');
    expect(await nickname.inputValue()).toBe('anna_smirnova');
    expect(await next.isDisabled()).toBe(true);
    await nickname.fill('new_user_1');
    await next.click();

    await waitForPath(page, '/filling_profile/step2');
    await page.getByText('Введите имя и фамилию').waitFor();
    expect(await page.locator('[aria-current="step"]').textContent()).toBe('2');
    await page.getByRole('textbox', { name: 'Имя' }).fill('Пётр');
    await page.getByRole('textbox', { name: 'Фамилия' }).fill('Ильин');
    await page.getByRole('button', { name: 'Далее' }).click();

    await waitForPath(page, '/filling_profile/step3');
    await page.getByTestId('image-picker').setInputFiles(picture);
    await page.getByRole('textbox', { name: 'Почта' }).fill('anna.smirnova@mail.ru');
    await page.getByRole('button', { name: 'Далее' }).click();
    await poll(() => alertText(page).textContent()).toBe('Такая почта уже занята');

    await page.getByRole('textbox', { name: 'Почта' }).fill('petr.ilyin@example.com');
    await page.getByLabel('Дата рождения').fill('1990-05-17');
    // the first save fails: the step stays, says so and keeps what was typed
    await backend.fail({ method: 'PATCH', path: '/api/v2/user', status: 500, body: { message: 'Сервер недоступен' } });
    await page.getByRole('button', { name: 'Далее' }).click();
    await poll(() => alertText(page).textContent()).toBe('Сервер недоступен');
    expect(path(page)).toBe('/filling_profile/step3');
    expect(await page.getByRole('textbox', { name: 'Почта' }).inputValue()).toBe('petr.ilyin@example.com');

    await page.getByRole('button', { name: 'Далее' }).click();
    await waitForPath(page, '/chats/all');
    const { user } = await profileOf('+79990001122');
    expect(user).toMatchObject({ nickname: 'new_user_1', first_name: 'Пётр', last_name: 'Ильин', email: 'petr.ilyin@example.com' });
    expect(String(user.birth).slice(0, 10)).toBe('1990-05-17');
    expect(user.avatar).toBeTruthy();
    await context.close();
  });

  it('in the smallest window every step scrolls, so a person reaches "Далее" and gets through to the chats', async () => {
    const { page, context } = await signUpByPhone('+79990009911', { width: 450, height: 470 });
    const next = page.getByRole('button', { name: 'Далее' });
    const onward = async () => {
      await wheelInMiddleTo(page, next);
      await press(next);
    };

    await typeInto(page.getByRole('textbox', { name: 'nickname' }), 'small_window');
    await onward();
    await waitForPath(page, '/filling_profile/step2');
    await typeInto(page.getByRole('textbox', { name: 'Имя' }), 'Ия');
    await onward();
    await waitForPath(page, '/filling_profile/step3');
    // a new step starts at its top, its back arrow in view, not scrolled as the last one was left
    await reach(page.getByRole('button', { name: 'Назад' }), 2000);
    // the tallest step, taller still with the e-mail's refusal under its field
    const mail = page.getByRole('textbox', { name: 'Почта' });
    await typeInto(mail, 'ia@');
    await onward();
    await poll(() => alertText(page).textContent()).toBe('Неверный формат');
    await wheelInMiddleTo(page, mail, -200);
    await typeInto(mail, 'example.com');
    await onward();
    await waitForPath(page, '/chats/all');
    expect((await profileOf('+79990009911')).user).toMatchObject({ nickname: 'small_window', first_name: 'Ия', email: 'ia@example.com' });
    await context.close();
  });

  it('a half-typed birth date does not hold the last step: "Далее" goes on without a date', async () => {
    const { page, context } = await signUpByPhone('+79990007788');
    await typeInto(page.getByRole('textbox', { name: 'nickname' }), 'half_date');
    await press(page.getByRole('button', { name: 'Далее' }));
    await waitForPath(page, '/filling_profile/step2');
    await press(page.getByRole('button', { name: 'Далее' }));
    await waitForPath(page, '/filling_profile/step3');
    const birth = page.getByLabel('Дата рождения');
    await typeInto(birth, '17');
    // the premise: the field holds a part of a date, which is no value
    expect(await birth.evaluate((el: HTMLInputElement) => [el.value, el.validity.badInput])).toEqual(['', true]);
    await press(page.getByRole('button', { name: 'Далее' }));
    await waitForPath(page, '/chats/all');
    const { user } = await profileOf('+79990007788');
    expect(user).toMatchObject({ nickname: 'half_date' });
    expect(user.birth ?? null).toBeNull();
    await context.close();
  });

  it('the back arrow returns a step, and on the first step asks before signing out', async () => {
    const { page, context } = await signUpByPhone('+79990003344');
    const back = page.getByRole('button', { name: 'Назад' });
    const logouts: string[] = [];
    page.on('request', (r) => r.url().endsWith('/api/v2/logout') && logouts.push(r.method()));

    await page.getByRole('textbox', { name: 'nickname' }).fill('second_user');
    await page.getByRole('button', { name: 'Далее' }).click();
    await waitForPath(page, '/filling_profile/step2');
    await back.click();
    await waitForPath(page, '/filling_profile');
    await page.getByText('Придумайте никнейм').waitFor();

    await back.click();
    const dialog = page.getByRole('dialog');
    await dialog.getByText('Выйти из аккаунта?').waitFor();
    await dialog.getByRole('button', { name: 'Отмена' }).click();
    await dialog.waitFor({ state: 'detached' });
    expect(logouts).toEqual([]);
    expect(path(page)).toBe('/filling_profile');

    await back.click();
    await page.getByRole('dialog').getByRole('button', { name: 'Выйти' }).click();
    await poll(() => page.url(), { timeout: 30000 }).toMatch(/\/oauth\/authorize\?/);
    expect(logouts).toEqual(['POST']);
    await context.close();
  });
});

describe('profile editing', () => {
  const leaveField = (page: Page) => page.getByText('Расскажите немного о себе').click();

  it.each([
    ['Имя', 'Анюта', { first_name: 'Анюта' }],
    ['Фамилия', '', { last_name: '' }],
    ['О себе', 'Теперь пишу и бэкенд', { about: 'Теперь пишу и бэкенд' }],
    ['nickname', 'anna_new', { nickname: 'anna_new' }],
    ['Дата рождения', '1991-03-08', { birth: '1991-03-08' }],
    ['Дата рождения', '', { birth: null }],
  ])('%s set to "%s" reaches the backend when the user clicks elsewhere', async (label, typed, expected) => {
    const { page, context } = await signedIn(1, '/profile/info_settings');
    const field = page.getByLabel(label, { exact: true });
    await poll(() => page.getByRole('textbox', { name: 'nickname' }).inputValue()).toBe('anna_smirnova');
    await field.fill(typed);
    await leaveField(page);
    await poll(async () => {
      const { user } = await profileOf(1);
      return Object.fromEntries(Object.keys(expected).map((k) => [k, k === 'birth' && user[k] ? String(user[k]).slice(0, 10) : user[k]]));
    }).toEqual(expected);
    await context.close();
  });

  it('an empty birth date shows its placeholder until the field is focused or filled', async () => {
    const { access_token } = await backend.login(1);
    await fetch(`${base}/api/v2/user/birth`, { method: 'POST', headers: { authorization: `Bearer ${access_token}` } });
    const { page, context } = await signedIn(1, '/profile/info_settings');
    const field = page.getByLabel('Дата рождения', { exact: true });
    const placeholder = page.getByText('ДД.ММ.ГГГГ', { exact: true });
    await poll(() => page.getByRole('textbox', { name: 'nickname' }).inputValue()).toBe('anna_smirnova');
    await poll(() => placeholder.isVisible()).toBe(true);
    // the field stands low on the page: the person scrolls down to it
    await wheelInMiddleTo(page, field);
    await press(field);
    await poll(() => placeholder.count()).toBe(0);
    await leaveField(page);
    await poll(() => placeholder.isVisible()).toBe(true);
    await field.fill('1991-03-08');
    await poll(() => placeholder.count()).toBe(0);
    await context.close();
  });

  it('an emptied first name is not sent and comes back; a short nickname is refused at once and never sent', async () => {
    const { page, context } = await signedIn(1, '/profile/info_settings');
    const sent: string[] = [];
    page.on('request', (r) => r.method() === 'PATCH' && sent.push(r.postData() ?? ''));
    const first = page.getByRole('textbox', { name: 'Имя' });
    await poll(() => first.inputValue()).toBe('Анна');
    await first.fill('');
    await leaveField(page);
    await poll(() => first.inputValue()).toBe('Анна');

    const nickname = page.getByRole('textbox', { name: 'nickname' });
    await nickname.fill('anna');
    await poll(() => alertText(page).textContent()).toBe('Слишком короткий nickname');
    await leaveField(page);
    expect(sent).toEqual([]);
    expect((await profileOf(1)).user.nickname).toBe('anna_smirnova');
    await context.close();
  });

  it.each([
    ['a nickname taken by someone else', 'nickname', 'ivan_petrov', null, 'Такой никнейм уже занят'],
    ['a save the server fails', 'О себе', 'Новый текст', { method: 'PATCH', path: '/api/v2/user', status: 500, body: { message: 'Сервер недоступен' } }, 'Сервер недоступен'],
  ])('%s shows why and keeps the typed text', async (_name, label, typed, failure, message) => {
    const { page, context } = await signedIn(1, '/profile/info_settings');
    const field = page.getByLabel(label, { exact: true });
    await poll(() => page.getByRole('textbox', { name: 'nickname' }).inputValue()).toBe('anna_smirnova');
    if (failure) await backend.fail(failure);
    await field.fill(typed);
    await leaveField(page);
    await poll(() => alertText(page).textContent()).toBe(message);
    expect(await field.inputValue()).toBe(typed);
    await context.close();
  });

  it('the card shows the viewer, uploads a chosen picture after the confirmation, and links to the editor', async () => {
    const { page, context } = await signedIn(1, '/profile');
    await page.getByRole('heading', { name: 'Анна Смирнова' }).waitFor();
    await page.getByText('@anna_smirnova').waitFor();
    const before = (await profileOf(1)).user.avatar;
    await page.getByTestId('image-picker').setInputFiles(picture);
    const dialog = page.getByRole('dialog');
    await dialog.getByText('Установить аватар').waitFor();
    await dialog.getByRole('button', { name: 'Установить' }).click();
    await poll(async () => (await profileOf(1)).user.avatar).not.toBe(before);

    // a web-camera photo is uploaded as soon as it is accepted
    const second = (await profileOf(1)).user.avatar;
    const changer = page.getByTestId('viewer-profile').getByTestId('avatar').first();
    await changer.hover();
    await page.getByText('Сменить').click();
    await page.getByText('Сделать фото').click();
    const camera = page.getByRole('dialog');
    // the fake camera has to be streaming before a frame can be taken
    await poll(() => page.evaluate(() => document.querySelector('video')?.readyState ?? 0)).toBeGreaterThanOrEqual(2);
    await camera.getByRole('button', { name: 'Сделать снимок' }).click();
    await camera.getByRole('button', { name: 'Установить снимок' }).click();
    await poll(async () => (await profileOf(1)).user.avatar).not.toBe(second);

    await page.getByRole('button', { name: 'Редактировать профиль' }).click();
    await waitForPath(page, '/profile/info_settings');
    await page.getByRole('button', { name: 'Вернуться в Профиль' }).click();
    await waitForPath(page, '/profile');
    await page.getByRole('tab', { name: 'Политика конфиденциальности' }).click();
    await waitForPath(page, '/profile/policy');
    const frame = page.frameLocator('iframe[title="Политика конфиденциальности"]');
    await frame.getByText('Политика конфиденциальности Tolvek').waitFor();

    const tabTexts = () => page.getByRole('tab').allTextContents();
    expect(await tabTexts()).toEqual(['Личная информация', 'Настройки', 'Политика конфиденциальности']);
    // a narrow application area keeps only the icons
    await page.setViewportSize({ width: 700, height: 720 });
    await poll(tabTexts).toEqual(['', '', '']);
    await context.close();
  });
});

describe('corporate workspace', () => {
  it('binding by the e-mail code lists the company and its chats; leaving removes them', async () => {
    const { page, context } = await signedIn('p_grishin', '/profile');
    const binds: string[] = [];
    page.on('request', (r) => r.url().endsWith('/api/v2/ldap/bind') && binds.push(r.postData() ?? ''));
    const prompt = page.getByTestId('bind-company');
    await prompt.getByText('Вы можете добавить свою корпоративную почту').waitFor();
    await prompt.getByRole('button', { name: 'Добавить' }).click();

    const dialog = page.getByRole('dialog');
    const email = dialog.getByRole('textbox', { name: 'Почта' });
    const add = dialog.getByRole('button', { name: 'Добавить' });
    expect(await add.isDisabled()).toBe(true);
    await email.fill('p.grishin@');
    await poll(() => dialog.getByRole('alert').textContent()).toBe('Неверный формат');
    expect(await add.isDisabled()).toBe(true);
    await email.fill('p.grishin@gorizont.ru');
    await add.click();

    await dialog.getByText('Введите код').waitFor();
    // back to the e-mail, which is kept, and on again
    await dialog.getByRole('button', { name: 'Назад' }).click();
    expect(await email.inputValue()).toBe('p.grishin@gorizont.ru');
    await add.click();
    await dialog.getByText('Мы отправили код подтверждения  на p.grishin@gorizont.ru').waitFor();
    const resend = dialog.getByRole('button', { name: /Получить новый код/ });
    expect(await resend.textContent()).toMatch(/^Получить новый код через 00:(30|2\d)$/);
    expect(await resend.isDisabled()).toBe(true);

    const code = dialog.getByRole('textbox', { name: 'Код' });
    await code.pressSequentially('12a34');
    expect(await code.inputValue()).toBe('1234');
    expect(binds).toEqual([]);
    await code.press('9');
    await poll(() => dialog.getByRole('alert').textContent()).toBe('Неверный код');
    expect(binds).toHaveLength(1);
    await code.press('Backspace');
    await code.press('5');

    const account = page.getByTestId('corporate-account');
    await account.getByText('Ваша почта была найдена в базе контактов компании АО «Горизонт»').waitFor();
    expect(JSON.parse(binds[1])).toEqual({ identifier: 'p.grishin@gorizont.ru', code: '12345' });
    expect(await account.getByText('Маркетолог').count()).toBe(1);
    expect(await account.getByText('Удалить корпоративный аккаунт').count()).toBe(0);
    const pushes = () => page.evaluate(() => JSON.parse(localStorage.getItem('app_storage') ?? '{}').enableCompanyNotifications);
    await account.getByRole('switch', { name: 'Push-уведомления' }).locator('..').click();
    await poll(pushes).toBe(false);
    await page.getByRole('dialog').last().getByRole('button', { name: 'Закрыть' }).click();
    await poll(() => page.getByRole('dialog').count()).toBe(0);

    const card = page.getByTestId('company-card');
    await card.getByText('АО «Горизонт»').waitFor();
    expect(await prompt.count()).toBe(0);
    expect(await companyChats('p_grishin', 2)).toEqual(['Маркетинг']);

    await card.click();
    await page.getByTestId('corporate-account').getByText('Удалить корпоративный аккаунт').click();
    await page.getByRole('alertdialog').getByRole('button', { name: 'Да, удалить' }).click();
    // the window starts afresh and the company is gone from it
    await prompt.waitFor({ timeout: WAIT });
    expect(await page.getByTestId('company-card').count()).toBe(0);
    expect((await profileOf('p_grishin')).companies).toEqual([]);
    expect(await companyChats('p_grishin', 2)).toBe(403);
    await context.close();
  });

  it('a new code can be asked for once the countdown has run out, and starts it again', async () => {
    const { page, context } = await signedIn('p_grishin', '/profile', { clock: true });
    await page.getByTestId('bind-company').getByRole('button', { name: 'Добавить' }).click();
    const dialog = page.getByRole('dialog');
    await dialog.getByRole('textbox', { name: 'Почта' }).fill('p.grishin@gorizont.ru');
    const codeRequests: string[] = [];
    page.on('request', (r) => r.url().endsWith('/ldap/send-activation-code') && codeRequests.push(r.postData() ?? ''));
    await dialog.getByRole('button', { name: 'Добавить' }).click();
    const resend = dialog.getByRole('button', { name: /Получить новый код/ });
    await resend.waitFor();
    await page.clock.runFor(21000);
    // the seconds carry no leading zero
    await poll(() => resend.textContent()).toMatch(/^Получить новый код через 00:[1-9]$/);
    expect(await resend.isDisabled()).toBe(true);
    // opening the code step again waits the full time again
    await dialog.getByRole('button', { name: 'Назад' }).click();
    await dialog.getByRole('button', { name: 'Добавить' }).click();
    await poll(() => resend.textContent()).toMatch(/^Получить новый код через 00:(30|2\d)$/);
    await page.clock.runFor(31000);
    await poll(() => resend.textContent()).toBe('Получить новый код');
    await resend.click();
    await poll(() => codeRequests.length).toBe(3);
    await poll(() => resend.textContent()).toMatch(/^Получить новый код через 00:(30|2\d)$/);
    expect(new Set(codeRequests)).toEqual(new Set([JSON.stringify({ identifier: 'p.grishin@gorizont.ru' })]));
    await context.close();
  });

  it('with two companies, leaving the one whose card was opened keeps the other', async () => {
    const { page, context } = await signedIn(1, '/profile');
    const cards = page.getByTestId('company-card');
    await poll(() => cards.count()).toBe(2);
    await cards.filter({ hasText: 'АО «Горизонт»' }).click();
    const account = page.getByTestId('corporate-account');
    await account.getByText('Аналитик (совместительство)').waitFor();
    await account.getByText('Удалить корпоративный аккаунт').click();
    await page.getByRole('alertdialog').getByRole('button', { name: 'Да, удалить' }).click();
    await poll(async () => (await profileOf(1)).companies.map((c) => c.name)).toEqual(['ООО «Северный ветер»']);
    await poll(() => cards.count()).toBe(1);
    await cards.getByText('ООО «Северный ветер»').waitFor();
    await context.close();
  });
});

describe('a change made without a connection', () => {
  const OFFLINE = 'Нет соединения с сервером';

  it('in the profile editor fails at once, says so, keeps the text and saves on the next try once online', async () => {
    const { page, context } = await signedIn(1, '/profile/info_settings');
    const about = page.getByRole('textbox', { name: 'О себе' });
    await poll(() => page.getByRole('textbox', { name: 'nickname' }).inputValue()).toBe('anna_smirnova');
    await context.setOffline(true);
    await press(about);
    await page.keyboard.press('Control+A');
    await typeKeys(page, 'Пишу без сети');
    await press(page.getByText('Расскажите немного о себе'));
    await poll(() => alertText(page).textContent()).toBe(OFFLINE);
    expect(await about.inputValue()).toBe('Пишу без сети');
    expect((await profileOf(1)).user.about).not.toBe('Пишу без сети');

    await context.setOffline(false);
    await press(about);
    await press(page.getByText('Расскажите немного о себе'));
    await poll(async () => (await profileOf(1)).user.about).toBe('Пишу без сети');
    await poll(() => page.getByRole('alert').count()).toBe(0);
    await context.close();
  });

  it('in the filling steps fails at once and says so instead of a spinner that never ends', async () => {
    const { page, context } = await signUpByPhone('+79990005566');
    await typeInto(page.getByRole('textbox', { name: 'nickname' }), 'offline_user');
    await press(page.getByRole('button', { name: 'Далее' }));
    await waitForPath(page, '/filling_profile/step2');
    await page.getByText('Введите имя и фамилию').waitFor();
    await typeInto(page.getByRole('textbox', { name: 'Имя' }), 'Олег');
    await context.setOffline(true);
    const next = page.getByRole('button', { name: 'Далее' });
    await press(next);
    await poll(() => alertText(page).textContent()).toBe(OFFLINE);
    expect(path(page)).toBe('/filling_profile/step2');
    expect(await next.getAttribute('aria-busy')).toBeNull();
    expect(await next.isDisabled()).toBe(false);
    await context.setOffline(false);
    await press(next);
    await waitForPath(page, '/filling_profile/step3');
    expect((await profileOf('+79990005566')).user.first_name).toBe('Олег');
    await context.close();
  });
});

describe('binding failures', () => {
  async function codeStep() {
    const { page, context } = await signedIn('p_grishin', '/profile');
    await press(page.getByTestId('bind-company').getByRole('button', { name: 'Добавить' }));
    const dialog = page.getByRole('dialog');
    await typeInto(dialog.getByRole('textbox', { name: 'Почта' }), 'p.grishin@gorizont.ru');
    return { page, context, dialog };
  }

  it.each([
    ['the backend refuses the code', 'Неверный код', 'refused'],
    ['the server fails', 'Сервер недоступен', 'server'],
    ['the connection is lost', 'Нет соединения с сервером', 'offline'],
  ])('%s: the code step reads "%s"', async (_name, message, how) => {
    const { page, context, dialog } = await codeStep();
    await press(dialog.getByRole('button', { name: 'Добавить' }));
    await dialog.getByText('Введите код').waitFor();
    if (how === 'server') await backend.fail({ method: 'POST', path: '/api/v2/ldap/bind', status: 500, body: { message: 'Сервер недоступен' } });
    if (how === 'offline') await context.setOffline(true);
    const code = dialog.getByRole('textbox', { name: 'Код' });
    await press(code);
    await typeKeys(page, how === 'refused' ? '11111' : '12345');
    await poll(() => dialog.getByRole('alert').textContent()).toBe(message);
    await context.close();
  });

  it('a code asked for without a connection says so, and the button can be pressed again once online', async () => {
    const { page, context, dialog } = await codeStep();
    await context.setOffline(true);
    const add = dialog.getByRole('button', { name: 'Добавить' });
    await press(add);
    await poll(() => dialog.getByRole('alert').textContent()).toBe('Нет соединения с сервером');
    expect(await add.isDisabled()).toBe(false);
    await context.setOffline(false);
    await press(add);
    await dialog.getByText('Введите код').waitFor();
    expect(await page.getByRole('alert').count()).toBe(0);
    await context.close();
  });
});

describe('one rule for names and birth dates', () => {
  async function setProfile(user: number | string, body: Record<string, unknown>) {
    const { access_token } = await backend.login(user);
    const r = await fetch(`${base}/api/v2/user`, {
      method: 'PATCH',
      headers: { authorization: `Bearer ${access_token}`, 'content-type': 'application/json' },
      body: JSON.stringify(body),
    });
    expect(r.ok).toBe(true);
  }

  it('a stored name with "ё" and "Ё" can be edited with Backspace and typed letters, and is saved', async () => {
    await setProfile(1, { first_name: 'Алёна', last_name: 'Ёлкина' });
    const { page, context } = await signedIn(1, '/profile/info_settings');
    const first = page.getByRole('textbox', { name: 'Имя' });
    const last = page.getByRole('textbox', { name: 'Фамилия' });
    await poll(() => first.inputValue()).toBe('Алёна');
    await press(first);
    await page.keyboard.press('End');
    await page.keyboard.press('Backspace');
    expect(await first.inputValue()).toBe('Алён');
    await typeKeys(page, 'ушка');
    await press(last);
    await page.keyboard.press('End');
    await typeKeys(page, '-Семёнова');
    expect(await last.inputValue()).toBe('Ёлкина-Семёнова');
    await press(page.getByText('Расскажите немного о себе'));
    await poll(async () => {
      const { user } = await profileOf(1);
      return [user.first_name, user.last_name];
    }).toEqual(['Алёнушка', 'Ёлкина-Семёнова']);
    expect(await page.getByRole('alert').count()).toBe(0);
    await context.close();
  });

  it.each([
    ['a date after today', '2999-01-01', /^Значение должно быть \d\d\.\d\d\.\d{4} или раньше$/],
    ['a year before 1900', '1899-12-31', /^Значение должно быть 01\.01\.1900 или позже$/],
  ])('step 3 of the filling refuses %s as the profile editor does, and saves nothing', async (_name, date, message) => {
    const { page, context } = await signUpByPhone(date.startsWith('2') ? '+79990007711' : '+79990007722');
    await typeInto(page.getByRole('textbox', { name: 'nickname' }), date.startsWith('2') ? 'future_born' : 'past_born');
    await press(page.getByRole('button', { name: 'Далее' }));
    await waitForPath(page, '/filling_profile/step2');
    await press(page.getByRole('button', { name: 'Далее' }));
    await waitForPath(page, '/filling_profile/step3');
    const patches: string[] = [];
    page.on('request', (r) => r.method() === 'PATCH' && patches.push(r.postData() ?? ''));
    await page.getByLabel('Дата рождения').fill(date);
    await poll(() => alertText(page).textContent()).toMatch(message);
    const next = page.getByRole('button', { name: 'Далее' });
    expect(await next.isDisabled()).toBe(true);
    await page.keyboard.press('Enter');
    expect(path(page)).toBe('/filling_profile/step3');

    // a date the editor takes goes through
    await page.getByLabel('Дата рождения').fill('1990-05-17');
    await poll(() => next.isDisabled()).toBe(false);
    await press(next);
    await waitForPath(page, '/chats/all');
    const { user } = await profileOf(date.startsWith('2') ? '+79990007711' : '+79990007722');
    expect(String(user.birth).slice(0, 10)).toBe('1990-05-17');
    // the refused date never went out
    expect(patches.map((b) => JSON.parse(b).birth)).toEqual([Date.UTC(1990, 4, 17) / 1000]);
    await context.close();
  });
});
