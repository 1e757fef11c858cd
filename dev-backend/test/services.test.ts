import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import type { RunningServer } from '../src/server.ts';
import { botAnswer } from '../src/services.ts';
import { ANNA, IVAN, client, login, start } from './helpers.ts';

test('the bot’s rules', () => {
  const cases: Array<[string, RegExp]> = [
    ['2 + 2', /^2 \+ 2 = 4$/],
    ['сколько будет 7*6?', /= 42$/],
    ['10 / 0', /на ноль/i],
    ['Привет!', /Здравствуйте/],
    ['Добрый вечер', /Здравствуйте/],
    ['history', /1 слово/],
    ['спасибо', /Пожалуйста/],
    ['расскажи сказку про кота', /4 слова/],
    ['', /0 слов/],
  ];
  for (const [q, answer] of cases) assert.match(botAnswer(q), answer, q);
});

describe('outside services', () => {
  let server: RunningServer;
  before(async () => (server = await start()));
  after(() => server.close());

  test('the bot keeps a history per viewer, oldest first, and only for the bearer’s own id', async () => {
    const token = (await login(server.url, ANNA)).access_token;
    const bot = client(server.url, token);
    assert.deepEqual((await bot.get(`/api/history/${ANNA}`)).body, { history: [] });
    const answer = await bot.post('/api/send-text', { text: '3 + 4', id: ANNA });
    assert.equal(answer.body.message.content, '3 + 4 = 7');
    await bot.post('/api/send-text', { text: 'Привет', id: ANNA });
    const history = (await bot.get(`/api/history/${ANNA}`)).body.history;
    assert.deepEqual(history.map((l: any) => l.role), ['user', 'assistant', 'user', 'assistant']);
    assert.equal(history[0].content, '3 + 4');

    assert.equal((await bot.get(`/api/history/${IVAN}`)).status, 403);
    assert.equal((await bot.post('/api/send-text', { text: 'чужое', id: IVAN })).status, 403);
    assert.equal((await client(server.url).get(`/api/history/${ANNA}`)).status, 401);

    await bot.post(`/api/clear-history/${ANNA}`);
    assert.deepEqual((await bot.get(`/api/history/${ANNA}`)).body, { history: [] });
  });

  test('link previews come from the table at the top level, without a bearer', async () => {
    const anon = client(server.url);
    const known = await anon.get(`/api/v2/http/link-preview?link=${encodeURIComponent('https://example.com/page')}`);
    assert.equal(known.status, 200);
    assert.equal(known.body.siteName, 'Example');
    assert.equal(known.body.title, 'Пример страницы');
    const image = await fetch(known.body.images[0]);
    assert.equal(image.headers.get('content-type'), 'image/png');
    const unknown = await anon.get(`/api/v2/http/link-preview?link=${encodeURIComponent('https://www.nowhere.test/a')}`);
    assert.deepEqual(unknown.body, { siteName: 'nowhere.test', images: [] });
    assert.equal((await anon.get('/api/v2/http/link-preview?link=not%20a%20link')).status, 422);
  });

  test('reverse geocoding names the nearest city, or none far from every city', async () => {
    const anon = client(server.url);
    const spb = await anon.get('/reverse?format=json&lat=59.94&lon=30.31');
    assert.equal(spb.body.address.city, 'Санкт-Петербург');
    const sea = await anon.get('/reverse?format=json&lat=10&lon=-30');
    assert.equal(sea.body.address.city, undefined);
  });

  test('the update endpoints answer 204 until a test publishes a release', async () => {
    const anon = client(server.url);
    const paths = [
      '/api/v1/files/get_latest_desktop_release_from_github/linux/v0.0.148',
      '/api/v2/release/linux/v0.0.148',
      '/api/v2/files/get_latest_desktop_release/linux/v0.0.148',
    ];
    for (const p of paths) assert.equal((await anon.get(p)).status, 204, p);
    await anon.post('/test/release', { release: { version: '0.0.149', notes: 'Исправления' } });
    assert.deepEqual((await anon.get(paths[1])).body, { version: '0.0.149', notes: 'Исправления' });
    await anon.post('/test/release', {});
    assert.equal((await anon.get(paths[1])).status, 204);
  });
});
