import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { loadConfig } from '../src/config.ts';
import type { RunningServer } from '../src/server.ts';
import { ANNA, ANNA_IVAN_CHAT, IVAN, client, event, login, socket, start } from './helpers.ts';

test('the control surface is off unless the setting turns it on', async () => {
  // the default settings, as `npm start` has them without TEST_CONTROL=1
  const server = await start({ testControl: loadConfig({}).testControl });
  try {
    const anon = client(server.url);
    for (const [method, path] of [['POST', '/test/login'], ['POST', '/test/reset'], ['POST', '/test/fail'], ['GET', '/test/users'], ['POST', `/test/as/${IVAN}/send`]]) {
      const r = method === 'GET' ? await anon.get(path) : await anon.post(path, { user: ANNA, path: '/api/**', status: 500, chat_id: ANNA_IVAN_CHAT, text: 'x' });
      assert.equal(r.status, 404, path);
    }
    // and nothing it would have done happened
    const pair = await fetch(`${server.url}/api/v2/profile`);
    assert.equal(pair.status, 401);
  } finally {
    await server.close();
  }
});

describe('control surface', () => {
  let server: RunningServer;
  let anon: ReturnType<typeof client>;
  before(async () => {
    server = await start();
    anon = client(server.url);
  });
  after(() => server.close());

  test('an endpoint made to fail answers the given status for the given number of requests', async () => {
    const anna = client(server.url, (await login(server.url, ANNA)).access_token);
    assert.equal((await anon.post('/test/fail', { method: 'GET', path: '/api/v2/chats/*/messages', status: 503, count: 2 })).status, 200);
    const list = `/api/v2/chats/${ANNA_IVAN_CHAT}/messages?page=1&per_page=30`;
    assert.equal((await anna.get(list)).status, 503);
    assert.equal((await anna.post(`/api/v2/chats/${ANNA_IVAN_CHAT}/messages`, { text: 'мимо правила', message_type: 'text', log_id: 'z' })).status, 200);
    assert.equal((await anna.get(list)).status, 503);
    assert.equal((await anna.get(list)).status, 200);

    // a refresh answered 200 without data, to drive the sign-out path
    await anon.post('/test/fail', { method: 'POST', path: '/api/v2/oauth/token', status: 200, body: {} });
    const r = await anon.post('/api/v2/oauth/token', { refresh_token: 'x', grant_type: 'refresh_token' });
    assert.deepEqual([r.status, r.body], [200, {}]);

    await anon.post('/test/fail', { path: '/api/**', status: 500, count: 0 });
    assert.equal((await anna.get('/api/v2/profile')).status, 500);
    await anon.delete('/test/fail');
    assert.equal((await anna.get('/api/v2/profile')).status, 200);
  });

  test('a slowed endpoint holds the given number of requests until the test lets them go; a picture tells its size unless asked not to', async () => {
    const anna = client(server.url, (await login(server.url, ANNA)).access_token);
    assert.equal((await anon.post('/test/slow', { path: '/api/v2/profile', ms: 0 })).status, 422);
    assert.equal((await anon.post('/test/slow', { method: 'GET', path: '/api/v2/profile', ms: 60000 })).status, 200);
    let firstDone = false;
    const first = anna.get('/api/v2/profile').then((r) => {
      firstDone = true;
      return r;
    });
    while ((await anon.get('/test/slow')).body.held !== 1) await new Promise((resolve) => setTimeout(resolve, 20));
    // the rule was used up by the first: the next one answers while the first is still held
    assert.equal((await anna.get('/api/v2/profile')).status, 200);
    assert.equal(firstDone, false);
    assert.equal((await anon.delete('/test/slow')).status, 200);
    assert.equal((await first).status, 200);
    assert.equal((await anon.get('/test/slow')).body.held, 0);

    const sent = await anon.post(`/test/as/ivan_petrov/send`, { chat_id: ANNA_IVAN_CHAT, type: 'images' });
    assert.deepEqual([sent.body.data.files[0].width, sent.body.data.files[0].height], [160, 120]);
    const bare = await anon.post(`/test/as/ivan_petrov/send`, { chat_id: ANNA_IVAN_CHAT, type: 'images', no_size: true, file_name: 'вид.png', text: 'подпись' });
    assert.deepEqual([bare.body.data.files[0].width, bare.body.data.files[0].name, bare.body.data.text], [undefined, 'вид.png', 'подпись']);
  });

  test('a slowed path answers after a later request of the same path once its count is used up; cleared, none is slowed', async () => {
    const anna = client(server.url, (await login(server.url, ANNA)).access_token);
    assert.equal((await anon.post('/test/slow', { method: 'GET', path: '/api/v2/profile', ms: 1500, count: 1 })).status, 200);
    const order: string[] = [];
    const slowed = anna.get('/api/v2/profile').then((r) => order.push(`slowed ${r.status}`));
    await new Promise((r) => setTimeout(r, 100));
    await anna.get('/api/v2/profile').then((r) => order.push(`next ${r.status}`));
    await slowed;
    assert.deepEqual(order, ['next 200', 'slowed 200']);
    assert.equal((await anon.post('/test/slow', { path: '/api/v2/profile', ms: -1 })).status, 422);
    await anon.post('/test/slow', { path: '/api/**', ms: 60000 });
    await anon.delete('/test/slow');
    assert.equal((await anna.get('/api/v2/profile')).status, 200);
  });

  test('a demo user sends, reads, types and calls; the viewer’s socket sees each', async () => {
    const pair = await login(server.url, ANNA);
    const ws = await socket(server.url, pair.access_token);
    const as = (action: string, body: unknown) => anon.post(`/test/as/ivan_petrov/${action}`, body);

    let mark = ws.frames.length;
    const sent = await as('send', { chat_id: ANNA_IVAN_CHAT, text: 'Привет из теста' });
    const created = await ws.waitFor(event('MessageCreated'), mark);
    assert.equal(created.data.message.id, sent.body.data.id);
    assert.equal(created.data.message.text, 'Привет из теста');
    assert.equal(created.data.extra_info.is_read, false);
    assert.equal(created.data.extra_info.contact_name, 'Иван Петров');

    mark = ws.frames.length;
    await as('send', { chat_id: ANNA_IVAN_CHAT, type: 'voices' });
    const voice = await ws.waitFor(event('MessageCreated'), mark);
    assert.equal(voice.data.message.type, 'voices');
    assert.ok(voice.data.message.files[0].url.startsWith('/storage/'));

    mark = ws.frames.length;
    await as('type', { chat_id: ANNA_IVAN_CHAT });
    assert.equal((await ws.waitFor(event('Typing'), mark)).data.user_id, IVAN);

    mark = ws.frames.length;
    await as('read', { chat_id: ANNA_IVAN_CHAT });
    const read = await ws.waitFor(event('MessageRead'), mark);
    assert.equal(read.data.read_user_id, IVAN);

    mark = ws.frames.length;
    const call = await as('call', { chat_id: ANNA_IVAN_CHAT });
    const ring = await ws.waitFor(event('CallCreated'), mark);
    assert.equal(ring.data.call_id, call.body.call_id);
    assert.equal(ring.data.extra_info.for_user_id, IVAN);
    assert.equal(ring.data.extra_info.tolvek_video_room, call.body.room);
    assert.equal(ring.data.chat.name, 'Иван Петров');

    // Анна accepts over her socket; Иван's answer comes back to her when he rejects a later call
    const ivanWs = await socket(server.url, (await login(server.url, IVAN)).access_token);
    const imark = ivanWs.frames.length;
    ws.send('CallResponse', { call_id: call.body.call_id, chat_id: ANNA_IVAN_CHAT, room_id: call.body.room, to_user_id: IVAN, from_user_id: 999, response: 'accepted' });
    const answer = await ivanWs.waitFor(event('CallResponse'), imark);
    assert.equal(answer.data.response, 'accepted');
    assert.equal(answer.data.from_user_id, ANNA);
    ws.close();
    ivanWs.close();
  });

  test('reset brings the data set back and ends every sign-in', async () => {
    const pair = await login(server.url, ANNA);
    const anna = client(server.url, pair.access_token);
    const count = async () => (await anna.get(`/api/v2/chats/${ANNA_IVAN_CHAT}`)).body.data.messages_count;
    const before = await count();
    await anna.post(`/api/v2/chats/${ANNA_IVAN_CHAT}/messages`, { text: 'лишнее', message_type: 'text', log_id: 'r' });
    assert.equal(await count(), before + 1);
    assert.equal((await anon.post('/test/reset')).status, 200);
    assert.equal((await anna.get('/api/v2/profile')).status, 401);
    const fresh = client(server.url, (await login(server.url, ANNA)).access_token);
    const demo = (await fresh.get(`/api/v2/chats/${ANNA_IVAN_CHAT}`)).body.data.messages_count;
    const again = await anon.post('/test/reset');
    assert.equal(again.status, 200);
    const fresh2 = client(server.url, (await login(server.url, ANNA)).access_token);
    assert.equal((await fresh2.get(`/api/v2/chats/${ANNA_IVAN_CHAT}`)).body.data.messages_count, demo);
  });
});
