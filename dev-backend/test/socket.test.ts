import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import type { RunningServer } from '../src/server.ts';
import { ANNA, ANNA_IVAN_CHAT, IVAN, client, event, login, socket, start, type Socket } from './helpers.ts';

describe('socket fan-out: two users, three sockets', () => {
  let server: RunningServer;
  let annaDesk: Awaited<ReturnType<typeof login>>;
  let annaLaptop: Awaited<ReturnType<typeof login>>;
  let ivan: Awaited<ReturnType<typeof login>>;
  let a1: Socket;
  let a2: Socket;
  let i1: Socket;

  before(async () => {
    // fan-out only here: the relay's pace has a test of its own
    server = await start({ typingRelayMs: 0 });
    annaDesk = await login(server.url, ANNA);
    annaLaptop = await login(server.url, ANNA);
    ivan = await login(server.url, IVAN);
    a1 = await socket(server.url, annaDesk.access_token);
    a2 = await socket(server.url, annaLaptop.access_token);
    i1 = await socket(server.url, ivan.access_token);
  });
  after(async () => {
    for (const s of [a1, a2, i1]) s.close();
    await server.close();
  });

  test('"MessageCreated" reaches every socket of both users, with extra_info computed for each', async () => {
    const marks = [a1, a2, i1].map((s) => s.frames.length);
    const sent = await client(server.url, annaDesk.access_token).post(`/api/v2/chats/${ANNA_IVAN_CHAT}/messages`, {
      text: 'Проверка связи',
      message_type: 'text',
      log_id: 'AbCdEf1234',
    });
    assert.equal(sent.status, 200);
    const id = sent.body.data.id;
    const [f1, f2, f3] = await Promise.all(
      [a1, a2, i1].map((s, k) => s.waitFor((f) => f.event === 'MessageCreated' && f.data.message.id === id, marks[k])),
    );
    for (const f of [f1, f2]) {
      assert.equal(f.data.extra_info.written_from_session_id, annaDesk.session_id);
      assert.equal(f.data.extra_info.is_read, true);
      assert.equal(f.data.message.is_read, true);
    }
    const forIvan = f3.data.extra_info;
    assert.equal(forIvan.written_from_session_id, annaDesk.session_id);
    assert.equal(forIvan.is_read, false);
    assert.equal(forIvan.muted, false);
    // Иван keeps Анна in his contacts as "Аня Смирнова"
    assert.equal(forIvan.contact_name, 'Аня Смирнова');
    const ivanTotal = (await client(server.url, ivan.access_token).get('/api/v2/chats/total-pending-messages')).body.data;

    // muted everywhere: the next one arrives silent
    await client(server.url, ivan.access_token).post('/api/v2/user/mute?mute=1', { a: 2 });
    const mark = i1.frames.length;
    await client(server.url, annaDesk.access_token).post(`/api/v2/chats/${ANNA_IVAN_CHAT}/messages`, { text: 'Тихо', message_type: 'text', log_id: 'm' });
    assert.equal((await i1.waitFor(event('MessageCreated'), mark)).data.extra_info.muted, true);
    await client(server.url, ivan.access_token).post('/api/v2/user/mute?mute=0', { a: 2 });
    assert.equal(forIvan.total_pending_messages_count, ivanTotal.total_pending_messages_count);
    assert.ok(f3.data.message.author.contact_name === 'Аня Смирнова');
    assert.equal(f1.data.message.author.contact_name, '');
  });

  test('"MessageRead" goes to the reader’s own sockets too, with each recipient’s counts', async () => {
    const before = await client(server.url, annaDesk.access_token).get(`/api/v2/chats/${ANNA_IVAN_CHAT}`);
    const pending = before.body.data.pending_messages_count;
    assert.ok(pending > 0);
    const newest = before.body.data.last_message.id;
    const marks = [a1, a2, i1].map((s) => s.frames.length);
    a2.send('MessageRead', { chat_id: ANNA_IVAN_CHAT, message_id: newest, log_id: 'x' });
    const frames = await Promise.all([a1, a2, i1].map((s, k) => s.waitFor(event('MessageRead'), marks[k])));
    for (const f of frames) {
      assert.equal(f.data.chat_id, ANNA_IVAN_CHAT);
      assert.equal(f.data.message_id, newest);
      assert.equal(f.data.read_user_id, ANNA);
    }
    assert.equal(frames[0].data.extra_info.chat_pending_messages_count, 0);
    assert.equal(frames[1].data.extra_info.chat_pending_messages_count, 0);
    // Иван's own unread count, unchanged by Анна's reading
    const ivanChat = await client(server.url, ivan.access_token).get(`/api/v2/chats/${ANNA_IVAN_CHAT}`);
    assert.ok(ivanChat.body.data.pending_messages_count > 0);
    assert.equal(frames[2].data.extra_info.chat_pending_messages_count, ivanChat.body.data.pending_messages_count);
    const after = await client(server.url, ivan.access_token).get(`/api/v2/chats/${ANNA_IVAN_CHAT}/messages?page=1&per_page=30`);
    const own = after.body.data.filter((m: any) => m.author.id === IVAN);
    assert.ok(own.every((m: any) => m.users_have_read.includes(ANNA)));
  });

  test('"Typing" goes to the other members only, named as each of them knows the typist', async () => {
    const marks = [a1, a2, i1].map((s) => s.frames.length);
    i1.send('Typing', { chat_id: ANNA_IVAN_CHAT });
    const [t1, t2] = await Promise.all([a1.waitFor(event('Typing'), marks[0]), a2.waitFor(event('Typing'), marks[1])]);
    for (const t of [t1, t2]) assert.deepEqual(t.data, { chat_id: ANNA_IVAN_CHAT, user_id: IVAN, extra_info: { contact_name: 'Иван Петров' } });
    // a frame every socket gets marks the point by which Иван's own Typing would have arrived
    a1.send('MessageRead', { chat_id: ANNA_IVAN_CHAT, message_id: 1, log_id: 'y' });
    await i1.waitFor(event('MessageRead'), marks[2]);
    assert.equal(i1.frames.slice(marks[2]).filter(event('Typing')).length, 0);
  });

  test('frames about a chat never reach a non-member; a socket re-authenticates as another user', async () => {
    const sergey = await login(server.url, 'sergey_morozov');
    const s = await socket(server.url, sergey.access_token);
    const mark = s.frames.length;
    const sent = await client(server.url, ivan.access_token).post(`/api/v2/chats/${ANNA_IVAN_CHAT}/messages`, { text: 'Только нам', message_type: 'text', log_id: 'q' });
    await a1.waitFor((f) => f.event === 'MessageCreated' && f.data.message.id === sent.body.data.id);
    s.send('Typing', { chat_id: ANNA_IVAN_CHAT });

    // same connection, now signed in as Анна: from here on it gets Анна's frames
    s.send('Auth', { token: annaDesk.access_token });
    await s.waitFor((f) => f.event === 'Auth' && f.success === true, mark);
    const switched = s.frames.length;
    i1.send('Typing', { chat_id: ANNA_IVAN_CHAT });
    await s.waitFor(event('Typing'), switched);
    assert.equal(s.frames.slice(mark, switched).filter((f) => f.event === 'MessageCreated' || f.event === 'Typing').length, 0);
    s.close();
  });

  test('chat changes reach the members: created, updated, members added and removed, deleted', async () => {
    const anna = client(server.url, annaDesk.access_token);
    let mark = i1.frames.length;
    const form = new FormData();
    form.append('user_ids[]', String(IVAN));
    form.append('is_group', '1');
    form.append('name', 'Выходные');
    const chat = (await anna.post('/api/v2/chats', form)).body.data;
    const createdForIvan = await i1.waitFor(event('ChatCreated'), mark);
    assert.equal(createdForIvan.data.chat.id, chat.id);
    assert.equal(createdForIvan.data.chat.current_user_role, 'Chat member');

    mark = i1.frames.length;
    await anna.patch(`/api/v2/chats/${chat.id}/name`, { name: 'Выходные на даче' });
    const updated = await i1.waitFor(event('ChatUpdated'), mark);
    assert.deepEqual(updated.data, { chat_id: chat.id, updated_values: { name: 'Выходные на даче' } });

    mark = i1.frames.length;
    await anna.post(`/api/v2/chats/${chat.id}/add-members`, { chatId: chat.id, user_ids: [3] });
    assert.equal((await i1.waitFor(event('ChatMembersCreated'), mark)).data.chat_id, chat.id);

    mark = i1.frames.length;
    await anna.post(`/api/v2/chats/${chat.id}/remove-members`, { user_ids: [IVAN], chatId: chat.id });
    assert.equal((await i1.waitFor(event('ChatDeleted'), mark)).data.chat_id, chat.id);

    const amark = a1.frames.length;
    await anna.delete(`/api/v2/chats/${chat.id}`);
    assert.equal((await a1.waitFor(event('ChatDeleted'), amark)).data.chat_id, chat.id);
  });

  test('removing a company member without an account tells the remaining members', async () => {
    const anna = client(server.url, annaDesk.access_token);
    const { db } = server.app;
    const byName = (first: string) => [...db.employees.values()].find((e) => e.first_name === first && e.company_id === 1)!;
    const [kirill, ivanE] = [byName('Кирилл'), [...db.employees.values()].find((e) => e.user_id === IVAN && e.company_id === 1)!];
    assert.equal(kirill.user_id, null);
    const form = new FormData();
    for (const id of [kirill.id, ivanE.id]) form.append('employee_ids[]', String(id));
    form.append('is_group', '1');
    form.append('name', 'Стажировка');
    const chat = (await anna.post('/api/v2/chats/for-company/1', form)).body.data;
    const mark = i1.frames.length;
    const r = await anna.post(`/api/v2/chats/${chat.id}/for-company/remove-members`, { employee_ids: [kirill.id], chatId: chat.id });
    assert.equal(r.status, 200);
    assert.equal(r.body.data.employee_members.length, 2);
    assert.equal((await i1.waitFor(event('ChatMembersDeleted'), mark)).data.chat_id, chat.id);
  });

  test('edits and deletions of messages: "MessageUpdated", "MessagesDeleted" and the new last message', async () => {
    const anna = client(server.url, annaDesk.access_token);
    const m = (await anna.post(`/api/v2/chats/${ANNA_IVAN_CHAT}/messages`, { text: 'Опечтака', message_type: 'text', log_id: 'e' })).body.data;
    let mark = i1.frames.length;
    await anna.post(`/api/v2/chats/${ANNA_IVAN_CHAT}/messages/${m.id}`, { text: 'Опечатка', log_id: 'f' });
    assert.equal((await i1.waitFor(event('MessageUpdated'), mark)).data.chat_id, ANNA_IVAN_CHAT);
    const last = await i1.waitFor(event('LastMessageUpdated'), mark);
    assert.equal(last.data.extra_info.last_message.text, 'Опечатка');
    assert.equal(last.data.extra_info.last_message.is_edited, true);

    // Иван may not delete Анна's message
    assert.equal((await client(server.url, ivan.access_token).delete(`/api/v2/chats/${ANNA_IVAN_CHAT}/messages`, { fromAll: true, messageIds: [m.id] })).status, 403);
    mark = i1.frames.length;
    await anna.delete(`/api/v2/chats/${ANNA_IVAN_CHAT}/messages`, { fromAll: true, messageIds: [m.id] });
    assert.deepEqual((await i1.waitFor(event('MessagesDeleted'), mark)).data.messageIds, [m.id]);
    const after = await i1.waitFor(event('LastMessageUpdated'), mark);
    assert.notEqual(after.data.extra_info.last_message.id, m.id);
  });

  test('deleting unread messages sends each member the new unread counts, as a read does', async () => {
    const anna = client(server.url, annaDesk.access_token);
    const ivanApi = client(server.url, ivan.access_token);
    const total = async () => (await ivanApi.get('/api/v2/chats/total-pending-messages')).body.data.total_pending_messages_count;
    const chatPending = async () => (await ivanApi.get(`/api/v2/chats/${ANNA_IVAN_CHAT}`)).body.data.pending_messages_count;
    const before = { chat: await chatPending(), total: await total() };
    const sent = [];
    for (const text of ['Раз', 'Два']) sent.push((await anna.post(`/api/v2/chats/${ANNA_IVAN_CHAT}/messages`, { text, message_type: 'text', log_id: text })).body.data);
    assert.equal(await chatPending(), before.chat + 2);
    const mark = i1.frames.length;
    const amark = a1.frames.length;
    await anna.delete(`/api/v2/chats/${ANNA_IVAN_CHAT}/messages`, { fromAll: true, messageIds: sent.map((m) => m.id) });
    const frame = await i1.waitFor(event('MessagesDeleted'), mark);
    assert.deepEqual(frame.data.extra_info, { chat_pending_messages_count: before.chat, total_pending_messages_count: before.total });
    assert.equal(await chatPending(), before.chat);
    // the author's own counts, computed for her
    const own = await a1.waitFor(event('MessagesDeleted'), amark);
    assert.equal(typeof own.data.extra_info.total_pending_messages_count, 'number');
  });

  test('a failed "Auth" leaves the socket without frames; online changes reach the peers', async () => {
    const s = await socket(server.url);
    s.send('Auth', { token: 'not-a-token' });
    assert.deepEqual(await s.waitFor(event('Auth')), { event: 'Auth', success: false });
    const mark = a1.frames.length;
    i1.close();
    const update = await a1.waitFor((f) => f.event === 'UserUpdated' && f.data.user_id === IVAN, mark);
    assert.equal(update.data.updated_values.is_online, false);
    assert.ok(update.data.updated_values.last_active);
    s.close();
  });
});

describe('"Typing" relay', () => {
  test('at most one per user and chat per second reaches the others, however many a socket sends', async () => {
    const server = await start();
    try {
      const annaToken = (await login(server.url, ANNA)).access_token;
      const anna = await socket(server.url, annaToken);
      const ivanToken = (await login(server.url, IVAN)).access_token;
      // two more chats of theirs, whose typing marks the point by which a socket's flood was handled
      const group = async (name: string) => {
        const form = new FormData();
        form.append('user_ids[]', String(IVAN));
        form.append('is_group', '1');
        form.append('name', name);
        return (await client(server.url, annaToken).post('/api/v2/chats', form)).body.data.id as number;
      };
      const marks = [await group('Метка 1'), await group('Метка 2')];
      const [i1, i2] = [await socket(server.url, ivanToken), await socket(server.url, ivanToken)];
      const typingIn = (chat: number) => (f: any) => f.event === 'Typing' && f.data.chat_id === chat;
      const started = Date.now();
      // a flood from one socket, and more from the same user's second socket
      for (let n = 0; n < 2000; n++) i1.send('Typing', { chat_id: ANNA_IVAN_CHAT });
      i1.send('Typing', { chat_id: marks[0] });
      for (let n = 0; n < 100; n++) i2.send('Typing', { chat_id: ANNA_IVAN_CHAT });
      i2.send('Typing', { chat_id: marks[1] });
      await Promise.all(marks.map((m) => anna.waitFor(typingIn(m))));
      const handled = Date.now() - started;
      const relayed = anna.frames.filter(typingIn(ANNA_IVAN_CHAT)).length;
      assert.ok(relayed >= 1 && relayed <= 1 + Math.floor(handled / 1000), `${relayed} relayed in ${handled} ms`);
      // a second later the next one goes through again
      await new Promise((r) => setTimeout(r, 1000));
      const mark = anna.frames.length;
      i2.send('Typing', { chat_id: ANNA_IVAN_CHAT });
      assert.equal((await anna.waitFor(typingIn(ANNA_IVAN_CHAT), mark)).data.user_id, IVAN);
      for (const s of [anna, i1, i2]) s.close();
    } finally {
      await server.close();
    }
  });
});
