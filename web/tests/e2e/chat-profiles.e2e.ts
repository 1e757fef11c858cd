import { describe, expect, it } from 'vitest';
import type { Locator, Page } from 'playwright-core';
import { FAKE_MEDIA, useBrowser } from './browser';
import { press, typeInto } from './person';

// The groups made here change the backend's data, so this file has a backend of its own.
// a stand-in camera for the photo of a group
const suite = useBrowser({ args: FAKE_MEDIA, ownBackend: true });

// generous for a loaded two-core machine; a condition that holds ends the wait at once
const poll = <T,>(read: () => T | Promise<T>) => expect.poll(read, { timeout: 15000 });
const path = (page: Page) => new URL(page.url()).pathname;

async function signedIn(user: string) {
  const { page, context, errors, tokens } = await suite.signIn(user, { viewport: { width: 1280, height: 900 } });
  const call = async (method: string, p: string, body?: unknown) => {
    const headers: Record<string, string> = { authorization: `Bearer ${tokens.access_token}` };
    if (body !== undefined) headers['content-type'] = 'application/json';
    const r = await fetch(suite.base() + p, { method, headers, body: body === undefined ? undefined : JSON.stringify(body) });
    return (await r.json()).data;
  };
  const get = (p: string) => call('GET', p);
  const post = (p: string, body: unknown) => call('POST', p, body);
  return { page, context, errors, get, post };
}

/** Opens a chat dialog the way the chats page's buttons do: through its address. */
const openDialog = (page: Page, where: string, dialog: string) => page.goto(`${suite.base()}${where}?dialog=${dialog}`);
const row = (within: Page | Locator, name: string) => within.getByTestId('card-row').filter({ hasText: name });
const PNG = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==',
  'base64',
);

describe('groups: made, edited and followed live by a member', () => {
  it('a group with a picture and three members is renamed, grows and shrinks; the member sees each change', async () => {
    const anna = await signedIn('anna_smirnova');
    const ivan = await signedIn('ivan_petrov');
    const { page } = anna;

    await openDialog(page, '/chats/all', 'create-chat');
    const dialog = page.getByTestId('create-chat');
    await dialog.getByRole('button', { name: 'Создать группу' }).click();
    // switching the mode empties the choice
    await row(page, 'Елена Попова').click();
    await dialog.getByRole('button', { name: 'Написать сообщение' }).click();
    await dialog.getByRole('button', { name: 'Создать группу' }).click();
    expect(await dialog.locator('[data-testid="card-row"][aria-selected="true"]').count()).toBe(0);
    for (const name of ['Иван Петров', 'Маша Кузнецова', 'Дмитрий Соколов']) await row(page, name).click();
    await poll(() => dialog.getByTestId('chosen-chips').locator('span').count()).toBe(3);
    // back from the second step: the people stay, the name goes
    await dialog.getByRole('button', { name: 'Далее' }).click();
    await dialog.getByPlaceholder('Название').fill('Черновик');
    await dialog.getByRole('button', { name: 'Назад' }).click();
    await poll(() => dialog.getByTestId('chosen-chips').locator('span').count()).toBe(3);
    await dialog.getByRole('button', { name: 'Далее' }).click();
    expect(await dialog.getByPlaceholder('Название').inputValue()).toBe('');

    // the name takes 22 characters and no more; an empty one is refused
    await dialog.getByRole('button', { name: 'Создать' }).click();
    await dialog.getByText('Введите название').waitFor();
    const nameField = dialog.getByPlaceholder('Название');
    await nameField.fill('');
    await nameField.pressSequentially('абвгдежзийклмнопрстуфхц');
    expect(await nameField.inputValue()).toBe('абвгдежзийклмнопрстуфх');
    await nameField.fill('Поход');
    await dialog.getByPlaceholder('Описание').fill('Горы в августе');
    await dialog.getByTestId('picture-file').setInputFiles({ name: 'group.png', mimeType: 'image/png', buffer: PNG });
    await dialog.getByRole('button', { name: 'Создать' }).click();

    await poll(() => path(page)).toMatch(/^\/chats\/all\/chat\/\d+$/);
    const chatPath = path(page);
    const chatId = Number(chatPath.split('/').pop());
    const made = await ivan.get(`/api/v2/chats/${chatId}`);
    expect(made.avatar).toBeTruthy();
    expect(made.description).toBe('Горы в августе');

    // the member: no edit controls
    await openDialog(ivan.page, chatPath, 'group-profile');
    const seen = ivan.page.getByTestId('group-profile');
    await poll(() => seen.getByTestId('chat-name').textContent()).toBe('Поход');
    await poll(() => seen.getByTestId('chat-subtitle').textContent()).toBe('4 участника');
    expect(await seen.getByRole('button', { name: 'Ещё' }).count()).toBe(0);
    expect(await seen.getByText('Добавить участников').count()).toBe(0);
    expect(await seen.getByRole('button', { name: 'Удалить' }).count()).toBe(0);

    // the owner renames it
    await openDialog(page, chatPath, 'group-profile');
    const own = page.getByTestId('group-profile');
    await own.getByRole('button', { name: 'Ещё' }).click();
    await page.getByText('Редактировать').click();
    const edit = page.getByTestId('edit-chat');
    await poll(() => edit.getByPlaceholder('Название').inputValue()).toBe('Поход');
    await edit.getByPlaceholder('Название').fill('Поход в горы');
    await edit.getByRole('button', { name: 'Сохранить' }).click();
    await poll(() => seen.getByTestId('chat-name').textContent()).toBe('Поход в горы');

    // a member's card opens their profile with the media of the private chat
    await row(own, 'Иван Петров').click();
    const person = page.getByTestId('private-profile');
    await person.getByText('Фото', { exact: true }).waitFor();
    await poll(() => person.getByTestId('chat-file').count()).toBeGreaterThanOrEqual(3);
    await person.getByText('Файлы', { exact: true }).click();
    await person.getByText('Отчёт за квартал.pdf').first().waitFor();
    // voices are signed by their authors, audio by its file name
    await person.getByText('Голосовые', { exact: true }).click();
    await poll(() => person.getByTestId('chat-file').filter({ hasText: /^(Вы|Иван Петров)/ }).count()).toBeGreaterThan(0);
    await person.getByText('Аудио', { exact: true }).click();
    await person.getByTestId('chat-file').filter({ hasText: 'Утренняя мелодия.wav' }).filter({ hasText: 'неизвестно' }).waitFor();
    // Escape closes the open dialogs
    await page.keyboard.press('Escape');
    await poll(() => page.getByTestId('private-profile').count()).toBe(0);
    await openDialog(page, chatPath, 'group-profile');

    // adds a member
    await own.getByText('Добавить участников').click();
    const add = page.getByTestId('add-members');
    await row(add, 'Таня Лебедева').click();
    await add.getByRole('button', { name: 'Добавить' }).click();
    await poll(() => seen.getByTestId('chat-subtitle').textContent()).toBe('5 участников');
    await seen.getByText('Татьяна Лебедева').waitFor();

    // removes one
    await row(own, 'Дмитрий Соколов').getByRole('button', { name: 'Удалить' }).click();
    await page.getByText('Удалить Дмитрий Соколов из чата').waitFor();
    await page.getByRole('button', { name: 'Удалить', exact: true }).last().click();
    await poll(() => seen.getByTestId('chat-subtitle').textContent()).toBe('4 участника');
    await poll(() => seen.getByText('Дмитрий Соколов').count()).toBe(0);

    expect([...anna.errors, ...ivan.errors]).toEqual([]);
    await Promise.all([anna.context.close(), ivan.context.close()]);
  });
});

describe('private chats from the picker', () => {
  it('picks one person at a time, makes the chat once and opens it on a second try', async () => {
    const ivan = await signedIn('ivan_petrov');
    const { page } = ivan;
    const posts: string[] = [];
    page.on('request', (r) => r.method() === 'POST' && new URL(r.url()).pathname.startsWith('/api/v2/chats') && posts.push(r.url()));

    await openDialog(page, '/chats/personal', 'create-chat');
    const dialog = page.getByTestId('create-chat');
    const write = dialog.getByRole('button', { name: 'Написать', exact: true });
    const chosen = () => dialog.locator('[data-testid="card-row"][aria-selected="true"]').count();
    // one at a time: a second pick replaces the first, the same again unpicks it
    await row(page, 'Михаил Орлов').click();
    await row(page, 'Сергей Морозов').click();
    await poll(chosen).toBe(1);
    expect(await row(page, 'Сергей Морозов').getAttribute('aria-selected')).toBe('true');
    await row(page, 'Сергей Морозов').click();
    await poll(chosen).toBe(0);
    expect(await write.isDisabled()).toBe(true);

    await row(page, 'Михаил Орлов').click();
    await write.click();
    await poll(() => path(page)).toMatch(/^\/chats\/personal\/chat\/\d+$/);
    const first = path(page);
    expect(posts).toHaveLength(1);

    await openDialog(page, '/chats/personal', 'create-chat');
    await row(page, 'Михаил Орлов').click();
    await dialog.getByRole('button', { name: 'Написать', exact: true }).click();
    await poll(() => path(page)).toBe(first);
    expect(posts).toHaveLength(1);
    const withMikhail = (await ivan.get('/api/v2/chats/personal?per_page=100')).filter(
      (c: { is_group: boolean; name: string }) => !c.is_group && c.name.includes('Орлов'),
    );
    expect(withMikhail).toHaveLength(1);
    expect(ivan.errors).toEqual([]);
    await ivan.context.close();
  });
});

describe('profiles opened from a group, and a failed edit', () => {
  it('a member without a private chat shows their name and gets one on "Написать"; oneself reads "Вы"', async () => {
    const ivan = await signedIn('ivan_petrov');
    const { page } = ivan;
    const { users } = (await (await fetch(`${suite.base()}/test/users`)).json()) as { users: Array<{ id: number; nickname: string }> };
    const tatiana = users.find((u) => u.nickname === 'tatiana_lebedeva')!.id;
    expect(await ivan.get(`/api/v2/chats/chat/with-user/${tatiana}`)).toBeNull();
    const group = await ivan.post('/api/v2/chats', { user_ids: [tatiana], is_group: 1, name: 'Велосипеды' });

    await openDialog(page, `/chats/all/chat/${group.id}`, 'group-profile');
    const profile = page.getByTestId('group-profile');
    await row(profile, 'Татьяна Лебедева').click();
    const person = page.getByTestId('private-profile');
    await poll(() => person.getByTestId('chat-name').textContent()).toBe('Татьяна Лебедева');
    await person.getByRole('button', { name: 'Написать' }).click();
    await poll(() => path(page)).toMatch(/^\/chats\/personal\/chat\/\d+$/);
    const made = await ivan.get(`/api/v2/chats/chat/with-user/${tatiana}`);
    expect(path(page)).toBe(`/chats/personal/chat/${made.id}`);
    // the chat moved: the dialogs of the group closed with it
    await poll(() => page.getByTestId('private-profile').count()).toBe(0);
    await poll(() => page.getByTestId('group-profile').count()).toBe(0);

    await openDialog(page, `/chats/all/chat/${group.id}`, 'group-profile');
    // tab titles shorten on a window of 500 pixels and not on 501
    for (const [width, members, voices] of [[500, 'Участ...', 'Голос...'], [501, 'Участники', 'Голосовые']] as const) {
      await page.setViewportSize({ width, height: 900 });
      await profile.getByText(members, { exact: true }).waitFor();
      await profile.getByText(voices, { exact: true }).waitFor();
    }
    await row(profile, 'Иван Петров').click();
    await poll(() => person.getByTestId('chat-name').textContent()).toBe('Вы');
    expect(await person.getByRole('button').count()).toBe(0);
    expect(ivan.errors).toEqual([]);
    await ivan.context.close();
  });

  it('saving without changes sends nothing; a failed save says so and keeps what was typed; mute and leave', async () => {
    const anna = await signedIn('anna_smirnova');
    const { page } = anna;
    const group = await anna.post('/api/v2/chats', { user_ids: [2], is_group: 1, name: 'Книжный клуб', description: 'По средам' });
    const edits: string[] = [];
    page.on('request', (r) => /\/(name|description|avatar)$/.test(new URL(r.url()).pathname) && edits.push(r.method()));

    await openDialog(page, `/chats/all/chat/${group.id}`, 'edit-chat');
    const edit = page.getByTestId('edit-chat');
    await poll(() => edit.getByPlaceholder('Описание').inputValue()).toBe('По средам');
    await edit.getByRole('button', { name: 'Сохранить' }).click();
    await poll(() => edit.count()).toBe(0);
    expect(edits).toEqual([]);

    // a chosen picture is asked about first, then uploaded
    await openDialog(page, `/chats/all/chat/${group.id}`, 'edit-chat');
    await edit.getByTestId('picture-file').setInputFiles({ name: 'club.png', mimeType: 'image/png', buffer: PNG });
    await page.getByText('Установить аватар').waitFor();
    expect(edits).toEqual([]);
    await page.getByRole('button', { name: 'Установить', exact: true }).click();
    await poll(async () => (await anna.get(`/api/v2/chats/${group.id}`)).avatar).toMatch(/\S/);
    // the browser's request event reaches the test on its own channel, possibly after the backend's answer
    await poll(() => edits).toEqual(['POST']);
    await page.keyboard.press('Escape');
    await poll(() => edit.count()).toBe(0);

    await suite.api().fail({ method: 'PATCH', path: `/api/v2/chats/${group.id}/name`, status: 500 });
    await openDialog(page, `/chats/all/chat/${group.id}`, 'edit-chat');
    await poll(() => edit.getByPlaceholder('Название').inputValue()).toBe('Книжный клуб');
    await edit.getByPlaceholder('Название').fill('Клуб');
    await edit.getByRole('button', { name: 'Сохранить' }).click();
    // where no word of the failure shows, what was sent and what the dialog holds tell why
    await page
      .getByText('Не удалось сохранить изменения')
      .waitFor()
      .catch(async (e: Error) => {
        const open = await edit.count();
        throw new Error(`${e.message}; edits sent: ${edits.join(', ')}; dialog open: ${open}${open ? `, name: ${await edit.getByPlaceholder('Название').inputValue()}` : ''}`);
      });
    await poll(() => edit.getByPlaceholder('Название').inputValue()).toBe('Клуб');
    expect((await anna.get(`/api/v2/chats/${group.id}`)).name).toBe('Книжный клуб');

    // an empty name is refused in place
    await edit.getByPlaceholder('Название').fill('');
    await edit.getByRole('button', { name: 'Сохранить' }).click();
    await edit.getByText('Введите название').waitFor();
    await page.keyboard.press('Escape');

    // mute and leave from the profile
    await openDialog(page, `/chats/all/chat/${group.id}`, 'group-profile');
    const profile = page.getByTestId('group-profile');
    await profile.getByRole('button', { name: 'Выключить уведомления' }).click();
    await profile.getByRole('button', { name: 'Включить уведомления', pressed: true }).waitFor();
    await poll(async () => (await anna.get(`/api/v2/chats/${group.id}`)).is_muted).toBe(true);
    await profile.getByRole('button', { name: 'Покинуть чат' }).click();
    await page.getByText('Покинуть чат', { exact: true }).last().waitFor();
    await page.getByRole('button', { name: 'Покинуть', exact: true }).click();
    await poll(() => path(page)).toBe('/chats/all');
    await poll(() => page.getByTestId('group-profile').count()).toBe(0);
    const left = (await (await fetch(`${suite.base()}/test/chats?user=anna_smirnova`)).json()) as { chats: Array<{ id: number }> };
    expect(left.chats.some((c) => c.id === group.id)).toBe(false);
    expect(anna.errors).toEqual([]);
    await anna.context.close();
  });
});

describe('company groups', () => {
  it('are made from the department tree and search; a member without an account can be removed, seen by all', async () => {
    const anna = await signedIn('anna_smirnova');
    const ivan = await signedIn('ivan_petrov');
    const { page } = anna;

    await openDialog(page, '/chats/company/1', 'create-chat');
    const dialog = page.getByTestId('create-chat');
    await dialog.getByRole('button', { name: 'Создать группу' }).click();
    await dialog.getByRole('tab', { name: 'ООО «Северный ветер»' }).click();
    for (const name of ['Разработка', 'Фронтенд']) await dialog.getByRole('button', { name, exact: true }).click();
    // without an account: said so, and no way to choose them
    const kirill = row(dialog, 'Кирилл Белов');
    await poll(() => kirill.textContent()).toContain('Не зарегестрирован');
    expect(await kirill.getAttribute('aria-selected')).toBeNull();
    await row(dialog, 'Алексей Волков').click();
    await dialog.getByPlaceholder('Поиск').fill('Петров');
    await row(dialog, 'Иван Петров').first().click();
    await poll(() => dialog.getByTestId('chosen-chips').locator('span').count()).toBe(2);
    await dialog.getByRole('button', { name: 'Далее' }).click();
    await dialog.getByPlaceholder('Название').fill('Фронт и бэк');
    // the picture from the camera
    await dialog.getByTestId('avatar').first().click();
    await page.getByText('Сделать фото').click();
    await page.getByRole('button', { name: 'Сделать снимок' }).click();
    await page.getByRole('button', { name: 'Установить снимок' }).click();
    await poll(() => dialog.getByTestId('avatar').first().locator('img').count()).toBe(1);
    await dialog.getByRole('button', { name: 'Создать' }).click();
    // made while the chats page shows the company: it opens there
    await poll(() => path(page)).toMatch(/^\/chats\/company\/1\/chat\/\d+$/);
    const chatPath = path(page);
    const chatId = Number(chatPath.split('/').pop());
    expect((await anna.get(`/api/v2/chats/${chatId}`)).avatar).toMatch(/\S/);

    const found = await anna.get(`/api/v2/search/employees-contacts/${encodeURIComponent('Кирилл')}`);
    const kirillId = found.employees.find((e: { last_name: string }) => e.last_name === 'Белов').id;
    await anna.post(`/api/v2/chats/${chatId}/for-company/add-members`, { chatId, employee_ids: [kirillId] });

    await openDialog(ivan.page, chatPath, 'group-profile');
    const seen = ivan.page.getByTestId('group-profile');
    await poll(() => seen.getByTestId('chat-subtitle').textContent()).toBe('4 участника');
    await poll(() => row(seen, 'Кирилл Белов').textContent()).toContain('Не зарегистрирован');
    expect(await seen.getByText('ZQJ').count()).toBe(1);
    // their profile: the company card, and nothing to write or call with
    await row(seen, 'Кирилл Белов').click();
    const person = ivan.page.getByTestId('private-profile');
    await poll(() => person.getByTestId('chat-name').textContent()).toBe('Кирилл Белов');
    await person.getByTestId('company-card').getByText('ООО «Северный ветер»').waitFor();
    expect(await person.getByRole('button', { name: 'Написать' }).count()).toBe(0);
    await ivan.page.keyboard.press('Escape');
    await openDialog(ivan.page, chatPath, 'group-profile');

    await openDialog(page, chatPath, 'group-profile');
    await row(page.getByTestId('group-profile'), 'Кирилл Белов').getByRole('button', { name: 'Удалить' }).click();
    await page.getByRole('button', { name: 'Удалить', exact: true }).last().click();
    await poll(() => seen.getByTestId('chat-subtitle').textContent()).toBe('3 участника');
    await poll(() => row(seen, 'Кирилл Белов').count()).toBe(0);

    expect([...anna.errors, ...ivan.errors]).toEqual([]);
    await Promise.all([anna.context.close(), ivan.context.close()]);
  });
});

/** Moves the window to another address inside the page, as its own links do, without a reload. */
const goInside = (page: Page, to: string) =>
  page.evaluate((address) => {
    history.pushState({}, '', address);
    dispatchEvent(new PopStateEvent('popstate'));
  }, to);

describe('refusals in the chat profiles', () => {
  it('a refused mute puts the mark back in the group profile and in the private profile', async () => {
    const anna = await signedIn('anna_smirnova');
    const { page } = anna;
    const group = await anna.post('/api/v2/chats', { user_ids: [2], is_group: 1, name: 'Шахматы' });
    const privateChat = await anna.get('/api/v2/chats/chat/with-user/2');
    await page.goto(`${suite.base()}/chats/all/chat/${group.id}`);
    // opened as a person does, from the chat's header once the chat is shown
    await page.getByTestId('chat-header').getByText('Шахматы').waitFor();
    await press(page.getByTestId('chat-header').getByRole('button', { name: 'Профиль чата' }));
    const profile = page.getByTestId('group-profile');
    await profile.getByRole('button', { name: 'Выключить уведомления' }).waitFor();

    await suite.api().fail({ method: 'POST', path: `/api/v2/chats/${group.id}/mute`, status: 500 });
    const refused = page.waitForResponse((r) => r.url().includes(`/chats/${group.id}/mute`));
    await press(profile.getByRole('button', { name: 'Выключить уведомления' }));
    expect((await refused).status()).toBe(500);
    // the mark is back once the refusal is in
    await profile.getByRole('button', { name: 'Выключить уведомления', pressed: false }).waitFor();
    const toast = page.getByRole('status').filter({ hasText: 'Не удалось выключить уведомления' });
    await toast.waitFor();
    await press(toast.getByRole('button', { name: 'Закрыть' }));
    await toast.waitFor({ state: 'detached' });
    expect((await anna.get(`/api/v2/chats/${group.id}`)).is_muted).toBe(false);

    // the private profile of a member with a private chat
    await press(row(profile, 'Иван Петров'));
    const person = page.getByTestId('private-profile');
    await poll(() => person.getByTestId('chat-name').textContent()).toBe('Иван Петров');
    await suite.api().fail({ method: 'POST', path: `/api/v2/chats/${privateChat.id}/mute`, status: 500 });
    const refusedToo = page.waitForResponse((r) => r.url().includes(`/chats/${privateChat.id}/mute`));
    await press(person.getByRole('button', { name: 'Выключить уведомления' }));
    expect((await refusedToo).status()).toBe(500);
    await person.getByRole('button', { name: 'Выключить уведомления' }).waitFor();
    await toast.waitFor();
    expect((await anna.get(`/api/v2/chats/${privateChat.id}`)).is_muted).toBe(false);

    // and a mute the server takes shows there at once
    await press(person.getByRole('button', { name: 'Выключить уведомления' }));
    await person.getByRole('button', { name: 'Включить уведомления' }).waitFor();
    await poll(async () => (await anna.get(`/api/v2/chats/${privateChat.id}`)).is_muted).toBe(true);
    expect(anna.errors).toEqual([]);
    await anna.context.close();
  });

  it("a save that fails after the window went to another chat keeps its text for its own chat and renames no other", async () => {
    const anna = await signedIn('anna_smirnova');
    const { page } = anna;
    const first = await anna.post('/api/v2/chats', { user_ids: [2], is_group: 1, name: 'Первая' });
    const second = await anna.post('/api/v2/chats', { user_ids: [3], is_group: 1, name: 'Вторая' });
    const renames: string[] = [];
    page.on('request', (r) => r.method() === 'PATCH' && /\/name$/.test(r.url()) && renames.push(r.url()));
    // the first chat's rename is held until the window shows the second chat, then refused
    let held: (() => Promise<void>) | null = null;
    await page.route(`**/api/v2/chats/${first.id}/name`, (route) => {
      held = () => route.fulfill({ status: 500, contentType: 'application/json', body: '{"message":"Сбой"}' });
    });

    await page.goto(`${suite.base()}/chats/all/chat/${first.id}?dialog=edit-chat`);
    const edit = page.getByTestId('edit-chat');
    const name = edit.getByPlaceholder('Название');
    await poll(() => name.inputValue()).toBe('Первая');
    await name.fill('');
    await typeInto(name, 'Переименована');
    await press(edit.getByRole('button', { name: 'Сохранить' }));
    await poll(() => edit.count()).toBe(0);
    await poll(() => held !== null).toBe(true);

    await press(page.getByTestId('chats-list').getByRole('link', { name: 'Вторая', exact: true }));
    await poll(() => path(page)).toBe(`/chats/all/chat/${second.id}`);
    await held!();
    await page.getByText('Не удалось сохранить изменения').waitFor();
    // no dialog over the other chat
    expect(await edit.count()).toBe(0);

    // the other chat's own dialog shows its own name, and saving it renames nothing
    await goInside(page, `/chats/all/chat/${second.id}?dialog=edit-chat`);
    await poll(() => name.inputValue()).toBe('Вторая');
    await press(edit.getByRole('button', { name: 'Сохранить' }));
    await poll(() => edit.count()).toBe(0);
    expect((await anna.get(`/api/v2/chats/${second.id}`)).name).toBe('Вторая');

    // back on the first chat its dialog still holds what was typed there
    await page.unroute(`**/api/v2/chats/${first.id}/name`);
    await goInside(page, `/chats/all/chat/${first.id}?dialog=edit-chat`);
    await poll(() => name.inputValue()).toBe('Переименована');
    await press(edit.getByRole('button', { name: 'Сохранить' }));
    await poll(async () => (await anna.get(`/api/v2/chats/${first.id}`)).name).toBe('Переименована');
    expect(renames.every((u) => u.includes(`/chats/${first.id}/`))).toBe(true);
    expect(anna.errors).toEqual([]);
    await anna.context.close();
  });
});

describe('a company chat follows its employee account live', () => {
  it("the other employee's account coming online shows in the open chat's header", async () => {
    const anna = await signedIn('anna_smirnova');
    const { page } = anna;
    type TestChat = { id: number; is_group: boolean; company_id: number | null; name: string };
    const { chats } = (await (await fetch(`${suite.base()}/test/chats?user=anna_smirnova`)).json()) as { chats: TestChat[] };
    const withMikhail = chats.find((c) => c.company_id === 2 && !c.is_group)!;
    await suite.api().as('m_orlov', 'online', { online: false });
    let authSent = false;
    page.on('websocket', (ws) => ws.on('framesent', ({ payload }) => String(payload).includes('"Auth"') && (authSent = true)));
    await page.goto(`${suite.base()}/chats/company/2/chat/${withMikhail.id}`);
    const subtitle = page.getByTestId('chat-header-subtitle');
    await poll(() => subtitle.textContent()).not.toBe('');
    expect(await subtitle.textContent()).not.toBe('online');
    // frames reach the window once its socket is signed in, which the backend tells by the viewer being online
    const annaOnline = async () => {
      const { users } = (await (await fetch(`${suite.base()}/test/users`)).json()) as { users: Array<{ nickname: string; online: boolean }> };
      return users.find((u) => u.nickname === 'anna_smirnova')?.online;
    };
    await poll(() => authSent).toBe(true);
    await poll(annaOnline).toBe(true);
    await suite.api().as('m_orlov', 'online', { online: true });
    await poll(() => subtitle.textContent()).toBe('online');
    expect(anna.errors).toEqual([]);
    await anna.context.close();
  });
});

describe('unread counts after a deletion', () => {
  it('unread messages that their author deletes leave the chat card and the navigation badge', async () => {
    const ivan = await signedIn('ivan_petrov');
    const { page } = ivan;
    const group = await ivan.post('/api/v2/chats', { user_ids: [1], is_group: 1, name: 'Пропавшие' });
    let authSent = false;
    page.on('websocket', (ws) => ws.on('framesent', ({ payload }) => String(payload).includes('"Auth"') && (authSent = true)));
    await page.goto(`${suite.base()}/chats/all`);
    const card = page.getByTestId('chats-list').getByRole('link', { name: 'Пропавшие', exact: true });
    await card.waitFor();
    await poll(() => authSent).toBe(true);
    const badge = () => page.getByRole('navigation', { name: 'Навигация' }).getByRole('button', { name: /Сообщения/ }).textContent();
    const before = await badge();
    const sent: number[] = [];
    for (const text of ['Раз', 'Два']) sent.push((await suite.api().as('anna_smirnova', 'send', { chat_id: group.id, text })).data.id);
    await card.getByLabel('Непрочитанных: 2').waitFor();
    expect(await badge()).not.toBe(before);

    await suite.api().as('anna_smirnova', 'delete', { chat_id: group.id, message_ids: sent });
    await card.getByLabel(/^Непрочитанных/).waitFor({ state: 'detached' });
    await poll(badge).toBe(before);
    expect(ivan.errors).toEqual([]);
    await ivan.context.close();
  });
});
