import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import type { RunningServer } from '../src/server.ts';
import { ANNA, IVAN, client, login, start } from './helpers.ts';

describe('sessions of the demo users', () => {
  let server: RunningServer;
  before(async () => {
    server = await start();
  });
  after(() => server.close());

  test('each user has other devices to end; ending one refuses its tokens and leaves the rest', async () => {
    const pair = await login(server.url, ANNA);
    const anna = client(server.url, pair.access_token);
    const list = (await anna.get('/api/v2/sessions/all')).body.data as any[];
    const others = list.filter((s) => !s.is_current);
    assert.ok(others.length >= 3, 'demo sessions besides this one');
    // a stray "%" is kept as the client sent it; the rest decode
    assert.ok(others.some((s) => s.device_name.includes('%') && (() => { try { decodeURIComponent(s.device_name); return false; } catch { return true; } })()));

    // another user's session id cannot be ended from Анна's list
    const ivan = await login(server.url, IVAN);
    await anna.delete('/api/v2/sessions/by-ids', { session_ids: [ivan.session_id] });
    assert.equal((await client(server.url, ivan.access_token).get('/api/v2/profile')).status, 200);

    const second = await login(server.url, ANNA);
    assert.equal((await anna.delete('/api/v2/sessions/by-ids', { session_ids: [second.session_id] })).status, 200);
    assert.equal((await client(server.url, second.access_token).get('/api/v2/profile')).status, 401);
    const after = ((await anna.get('/api/v2/sessions/all')).body.data as any[]).map((s) => s.id);
    assert.ok(!after.includes(second.session_id));
    assert.equal(after.length, list.length);
  });
});
