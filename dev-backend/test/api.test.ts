import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { landscapePng } from '../src/media.ts';
import type { RunningServer } from '../src/server.ts';
import { ANNA, ANNA_IVAN_CHAT, IVAN, client, login, start } from './helpers.ts';

describe('REST API', () => {
  let server: RunningServer;
  let anna: ReturnType<typeof client>;
  let ivan: ReturnType<typeof client>;
  before(async () => {
    server = await start();
    anna = client(server.url, (await login(server.url, ANNA)).access_token);
    ivan = client(server.url, (await login(server.url, IVAN)).access_token);
  });
  after(() => server.close());

  test('paging edges: page 0 is page 1, a page past the end is empty, the last page holds the rest', async () => {
    const total = (await anna.get(`/api/v2/chats/${ANNA_IVAN_CHAT}`)).body.data.messages_count;
    const last = Math.ceil(total / 30);
    const rest = total - (last - 1) * 30;
    const cases: Array<[string, number, number, number]> = [
      // query, current_page, last_page, items
      ['page=0&per_page=30', 1, last, 30],
      ['page=1&per_page=30', 1, last, 30],
      [`page=${last}&per_page=30`, last, last, rest],
      [`page=${last + 1}&per_page=30`, last + 1, last, 0],
      ['page=-3&per_page=30', 1, last, 30],
      ['page=abc&per_page=0', 1, last, 30],
      [`page=1&per_page=${total}`, 1, 1, total],
    ];
    for (const [q, current, lastPage, items] of cases) {
      const r = await anna.get(`/api/v2/chats/${ANNA_IVAN_CHAT}/messages?${q}`);
      assert.equal(r.status, 200, q);
      assert.equal(r.body.meta.current_page, current, q);
      assert.equal(r.body.meta.last_page, lastPage, q);
      assert.equal(r.body.data.length, items, q);
    }
    // the chat list: page 0 and page 1 are the same page, and page 2 holds the rest of the chats
    const p0 = await anna.get('/api/v3/chats/all?per_page=15&page=0');
    const p1 = await anna.get('/api/v3/chats/all?per_page=15&page=1');
    const p2 = await anna.get('/api/v3/chats/all?per_page=15&page=2');
    assert.deepEqual(p0.body.data.map((c: any) => c.id), p1.body.data.map((c: any) => c.id));
    assert.equal(p1.body.meta.last_page, 2);
    const ids = [...p1.body.data, ...p2.body.data].map((c: any) => c.id);
    assert.equal(new Set(ids).size, ids.length);
  });

  test('messages come newest first, page after page, with ids growing with creation order', async () => {
    const pages = await Promise.all([1, 2, 3].map((p) => anna.get(`/api/v2/chats/${ANNA_IVAN_CHAT}/messages?page=${p}&per_page=30`)));
    const ids = pages.flatMap((p) => p.body.data.map((m: any) => m.id));
    assert.deepEqual(ids, [...ids].sort((a, b) => b - a));
    const times = pages.flatMap((p) => p.body.data.map((m: any) => m.created_at));
    assert.deepEqual(times, [...times].sort().reverse());
    const sent = await anna.post(`/api/v2/chats/${ANNA_IVAN_CHAT}/messages`, { text: 'Новое', message_type: 'text', log_id: 'a' });
    assert.ok(sent.body.data.id > ids[0]);
    // the look-up tells the page of a message
    const target = pages[2].body.data[5];
    const found = await anna.get(`/api/v2/chats/${ANNA_IVAN_CHAT}/message/${target.id}?per_page=30`);
    assert.equal(found.body.data.id, target.id);
    assert.equal(found.body.data.in_page, 3);
  });

  test('per-viewer fields: a private chat’s name, contact names, unread counts and read marks', async () => {
    const forAnna = (await anna.get(`/api/v2/chats/${ANNA_IVAN_CHAT}`)).body.data;
    const forIvan = (await ivan.get(`/api/v2/chats/${ANNA_IVAN_CHAT}`)).body.data;
    assert.equal(forAnna.name, 'Иван Петров');
    assert.equal(forIvan.name, 'Аня Смирнова');
    const annaSeenByIvan = forIvan.members.find((m: any) => m.id === ANNA);
    assert.equal(annaSeenByIvan.contact_name, 'Аня Смирнова');
    assert.equal(forAnna.members.find((m: any) => m.id === ANNA).contact_name, '');

    // Мария is "Маша Кузнецова" in Анна's contacts, and Анна has three unread messages from her
    const chats = (await anna.get('/api/v3/chats/all?page=1&per_page=15')).body.data;
    const maria = chats.find((c: any) => c.name === 'Маша Кузнецова');
    assert.equal(maria.pending_messages_count, 3);
    const msgs = (await anna.get(`/api/v2/chats/${maria.id}/messages?page=1&per_page=30`)).body.data;
    assert.deepEqual(msgs.slice(0, 4).map((m: any) => m.is_read), [false, false, false, true]);
    const muted = chats.find((c: any) => c.name === 'Елена Попова');
    assert.equal(muted.is_muted, true);
    assert.equal((await anna.post(`/api/v2/chats/${muted.id}/mute?mute=0`, {})).status, 200);
    assert.equal((await anna.get(`/api/v2/chats/${muted.id}`)).body.data.is_muted, false);

    // a chat of others is not found
    const others = (await client(server.url, (await login(server.url, 'sergey_morozov')).access_token).get('/api/v3/chats/all')).body.data;
    const notMine = others.find((c: any) => c.company_id === null && !c.members.some((m: any) => m.id === ANNA));
    assert.equal((await anna.get(`/api/v2/chats/${notMine.id}`)).status, 404);
  });

  test('a file keeps the name it was picked with: quotes, slashes and line breaks as fetch and browsers write them', async () => {
    // [picked, stored]
    const cases: [string, string][] = [
      ['отчёт "финал".pdf', 'отчёт "финал".pdf'],
      ['1/2 года.txt', '1/2 года.txt'],
      ['C:\\путь\\имя.txt', 'C:\\путь\\имя.txt'],
      ['50%.txt', '50%.txt'],
      ['строка\nвторая.txt', 'строкавторая.txt'],
    ];
    for (const [picked, stored] of cases) {
      const form = new FormData();
      form.append('files[documents][]', new Blob(['x'], { type: 'text/plain' }), picked);
      const sent = await anna.post(`/api/v2/chats/${ANNA_IVAN_CHAT}/file_message`, form);
      assert.equal(sent.status, 200, picked);
      assert.equal(sent.body.data.files[0].name, stored);
    }
  });

  test('an uploaded picture is stored and served back under its path, to a signed-in viewer only', async () => {
    const bytes = landscapePng(0, 32, 24);
    const form = new FormData();
    form.append('files[images][]', new Blob([new Uint8Array(bytes)], { type: 'image/png' }), 'снимок.png');
    const sent = await anna.post(`/api/v2/chats/${ANNA_IVAN_CHAT}/file_message`, form);
    assert.equal(sent.status, 200);
    const message = sent.body.data;
    assert.equal(message.type, 'images');
    const [file] = message.files;
    assert.equal(file.name, 'снимок.png');
    assert.equal(file.extension, 'png');
    assert.equal(file.size, bytes.length);
    assert.ok(file.url.startsWith('/'));

    const fetched = await fetch(server.url + file.url, { headers: { authorization: `Bearer ${(await login(server.url, IVAN)).access_token}` } });
    assert.equal(fetched.status, 200);
    assert.deepEqual(Buffer.from(await fetched.arrayBuffer()), bytes);
    assert.equal((await fetch(server.url + file.url)).status, 401);

    const images = await anna.get(`/api/v2/chats/${ANNA_IVAN_CHAT}/files/images`);
    assert.equal(images.body.data[0].id, file.id);

    // a file of many chunks comes back whole, and an upload that is not a picture is not served as a page
    const big = Buffer.alloc(300_000, 0);
    for (let i = 0; i < big.length; i++) big[i] = (i * 7919) % 251;
    const docs = new FormData();
    docs.append('files[documents][]', new Blob([new Uint8Array(big)], { type: 'text/html' }), 'отчёт.html');
    const doc = (await anna.post(`/api/v2/chats/${ANNA_IVAN_CHAT}/file_message`, docs)).body.data.files[0];
    const back = await fetch(server.url + doc.url, { headers: { authorization: `Bearer ${(await login(server.url, ANNA)).access_token}` } });
    assert.deepEqual(Buffer.from(await back.arrayBuffer()), big);
    assert.equal(back.headers.get('content-type'), 'application/octet-stream');

    // one kind per message
    const mixed = new FormData();
    mixed.append('files[images][]', new Blob([new Uint8Array(bytes)]), 'a.png');
    mixed.append('files[documents][]', new Blob(['текст']), 'b.txt');
    assert.equal((await anna.post(`/api/v2/chats/${ANNA_IVAN_CHAT}/file_message`, mixed)).status, 422);
  });

  test('search segments are decoded as one segment; a search for "/" finds nothing else', async () => {
    const hit = await anna.get(`/api/v2/search/chats/${encodeURIComponent('поход')}`);
    assert.deepEqual(hit.body.data.map((c: any) => c.name), ['Поход на Эльбрус 🏔']);
    const slash = await anna.get(`/api/v2/search/chats/${encodeURIComponent('a/b?')}`);
    assert.equal(slash.status, 200);
    assert.deepEqual(slash.body.data, []);
    const people = await anna.get(`/api/v2/search/employees-contacts/${encodeURIComponent('Петров')}?registered=0`);
    assert.ok(people.body.data.employees.some((e: any) => e.user?.id === IVAN));
    assert.ok(people.body.data.contacts.some((c: any) => c.user?.id === IVAN));
  });

  test('a group’s owner edits it and its members; others may not', async () => {
    const form = new FormData();
    for (const id of [IVAN, 3]) form.append('user_ids[]', String(id));
    form.append('is_group', '1');
    form.append('name', 'Проверка');
    const made = await anna.post('/api/v2/chats', form);
    assert.equal(made.status, 200);
    const chat = made.body.data;
    assert.equal(chat.current_user_role, 'Owner');
    assert.equal(chat.members.length, 3);
    assert.equal((await ivan.patch(`/api/v2/chats/${chat.id}/name`, { name: 'Захват' })).status, 403);
    assert.equal((await anna.patch(`/api/v2/chats/${chat.id}/name`, { name: 'Переименован' })).status, 200);
    const added = await anna.post(`/api/v2/chats/${chat.id}/add-members`, { chatId: chat.id, user_ids: [4] });
    assert.equal(added.body.data.id, chat.id);
    assert.equal(added.body.data.members.length, 4);
    assert.equal((await anna.post(`/api/v2/chats/${chat.id}/remove-members`, { user_ids: [IVAN], chatId: chat.id })).status, 200);
    assert.equal((await ivan.get(`/api/v2/chats/${chat.id}`)).status, 404);

    // a private chat with the same person is found, not made twice
    const privateForm = new FormData();
    privateForm.append('user_ids[]', String(IVAN));
    privateForm.append('is_group', '0');
    assert.equal((await anna.post('/api/v2/chats', privateForm)).body.data.id, ANNA_IVAN_CHAT);
  });

  test('the directory: departments several levels deep, paged employees in every status', async () => {
    const profile = (await anna.get('/api/v2/profile')).body.data;
    assert.equal(profile.companies.length, 2);
    for (const c of profile.companies) assert.equal(c.departments[0].employees[0].user.id, ANNA);
    const company = profile.companies[0].id;
    const roots = (await anna.get(`/api/v2/companies/${company}/departments/root?registered=0`)).body.data;
    const branches = roots.find((d: any) => d.name === 'Филиалы');
    const children = await anna.get(`/api/v2/companies/${company}/departments/${branches.id}/child?registered=0&page=0&per_page=20`);
    assert.equal(children.body.data.length, 20);
    assert.equal(children.body.meta.last_page, 2);
    const sales = roots.find((d: any) => d.name === 'Продажи');
    const region = (await anna.get(`/api/v2/companies/${company}/departments/${sales.id}/child?page=0&per_page=20`)).body.data[0];
    const staff = await anna.get(`/api/v2/companies/${company}/departments/${region.id}/employees?registered=0&page=0&per_page=15`);
    assert.equal(staff.body.data.length, 15);
    assert.equal(staff.body.meta.last_page, 2);
    const statuses = new Set(staff.body.data.map((e: any) => e.status));
    assert.equal(statuses.size, 6);
    assert.ok(staff.body.data.some((e: any) => !e.user));
    assert.equal((await ivan.get(`/api/v2/companies/2/departments/root`)).status, 403);
  });

  test("an employee is named as the user's account is, also after a rename", async () => {
    const before = (await anna.get(`/api/v2/search/employees-contacts/${encodeURIComponent('Бэкенд-разработчик')}`)).body.data.employees;
    const employee = before.find((e: any) => e.user?.id === IVAN);
    assert.ok(employee);
    assert.equal((await ivan.patch('/api/v2/user', { nickname: 'ivan_renamed', first_name: 'Иоанн', last_name: 'Петровский' })).status, 200);
    try {
      const after = (await anna.get(`/api/v2/employee/${employee.id}`)).body.data;
      assert.deepEqual([after.nickname, after.first_name, after.last_name], ['ivan_renamed', 'Иоанн', 'Петровский']);
      const found = (await anna.get(`/api/v2/search/employees-contacts/${encodeURIComponent('Иоанн')}`)).body.data.employees;
      assert.deepEqual(found.map((e: any) => e.id), [employee.id]);
      const own = (await ivan.get('/api/v2/profile')).body.data.companies[0].departments[0].employees[0];
      assert.equal(own.nickname, 'ivan_renamed');
    } finally {
      await ivan.patch('/api/v2/user', { nickname: 'ivan_petrov', first_name: 'Иван', last_name: 'Петров' });
    }
  });

  test('a registered employee without a position, and a second department longer than a page', async () => {
    const roots = (await anna.get('/api/v2/companies/1/departments/root')).body.data;
    const sales = roots.find((d: any) => d.name === 'Продажи');
    const south = (await anna.get(`/api/v2/companies/1/departments/${sales.id}/child?page=0&per_page=20`)).body.data.find((d: any) => d.name === 'Регион «Юг»');
    const pages = [1, 2].map((page) => anna.get(`/api/v2/companies/1/departments/${south.id}/employees?page=${page}&per_page=15`));
    const [first, second] = await Promise.all(pages);
    assert.equal(first.body.data.length, 15);
    assert.equal(first.body.meta.last_page, 2);
    const all = [...first.body.data, ...second.body.data];
    const elena = all.find((e: any) => e.user?.nickname === 'elena_popova');
    assert.ok(elena);
    assert.equal(elena.position, null);
  });

  test('profile edits are checked: a taken nickname is refused, the birth is stored as a date', async () => {
    assert.equal((await anna.patch('/api/v2/user', { nickname: 'ivan_petrov' })).status, 422);
    assert.equal((await anna.patch('/api/v2/user', { nickname: 'bad nick!' })).status, 422);
    assert.equal((await anna.patch('/api/v2/user', { birth: Date.UTC(1993, 4, 9) / 1000, about: 'Новое о себе' })).status, 200);
    const me = (await anna.get('/api/v2/profile')).body.data.user;
    assert.equal(me.birth, '1993-05-09');
    assert.equal(me.about, 'Новое о себе');
    assert.deepEqual((await anna.get('/api/v2/users/check-nickname?nickname=IVAN_PETROV')).body, { exists: true });
    assert.deepEqual((await anna.get('/api/v2/check-identifier?identifier=%2B79161110002')).body, { exists: true, identifier: '+79161110002' });
  });

  test('binding a corporate e-mail: the code is checked, the company joins the profile, unbinding removes it', async () => {
    const companies = async () => (await ivan.get('/api/v2/profile')).body.data.companies.map((c: any) => c.id);
    assert.deepEqual(await companies(), [1]);
    assert.equal((await ivan.post('/api/v2/ldap/send-activation-code', { identifier: 'nobody@gorizont.ru' })).status, 422);
    assert.equal((await ivan.post('/api/v2/ldap/send-activation-code', { identifier: 'Ivan.Petrov@gorizont.ru' })).status, 200);
    assert.equal((await ivan.post('/api/v2/ldap/bind', { identifier: 'ivan.petrov@gorizont.ru', code: '54321' })).status, 422);
    assert.equal((await ivan.post('/api/v2/ldap/bind', { identifier: 'ivan.petrov@gorizont.ru', code: '12345' })).status, 200);
    assert.deepEqual(await companies(), [1, 2]);
    const profile = (await ivan.get('/api/v2/profile')).body.data;
    assert.equal(profile.companies[1].departments[0].employees[0].user.id, IVAN);
    assert.equal((await ivan.delete('/api/v2/user/unbind-from-company', { company_id: 2 })).status, 200);
    assert.deepEqual(await companies(), [1]);
  });
});
