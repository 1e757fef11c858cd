import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { MANY_CHATS_COUNT, MANY_CHATS_USER } from '../src/demo-many-chats.ts';
import { client, login, start } from './helpers.ts';
import type { RunningServer } from '../src/server.ts';

describe('the data set with several hundred chats', () => {
  let server: RunningServer;
  before(async () => {
    server = await start({ dataSet: 'many-chats' });
  });
  after(() => server.close());

  test('its viewer pages through every chat once, newest first, 15 at a time', async () => {
    const viewer = client(server.url, (await login(server.url, MANY_CHATS_USER.nickname)).access_token);
    const first = await viewer.get('/api/v3/chats/all?per_page=15&page=0');
    assert.equal(first.status, 200);
    assert.equal(first.body.data.length, 15);
    const ids = new Set<number>();
    const times: string[] = [];
    // pages follow one another as the client asks for them: the next after each answer's current page
    let r = first;
    for (;;) {
      for (const c of r.body.data) {
        ids.add(c.id);
        times.push(c.last_message.created_at);
      }
      if (r.body.meta.current_page >= r.body.meta.last_page) break;
      r = await viewer.get(`/api/v3/chats/all?per_page=15&page=${r.body.meta.current_page + 1}`);
    }
    assert.equal(times.length, MANY_CHATS_COUNT);
    assert.equal(ids.size, MANY_CHATS_COUNT);
    assert.deepEqual(times, [...times].sort().reverse());
  });

  test('the usual demo has no such viewer', async () => {
    const usual = await start();
    try {
      const r = await fetch(`${usual.url}/test/login`, {
        method: 'POST',
        headers: { 'content-type': 'application/json' },
        body: JSON.stringify({ user: MANY_CHATS_USER.nickname }),
      });
      assert.equal(r.status, 404);
    } finally {
      await usual.close();
    }
  });
});
