import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { BINDING_DEMO } from '../src/demo-binding.ts';
import type { RunningServer } from '../src/server.ts';
import { client, login, start } from './helpers.ts';

let server: RunningServer;
before(async () => {
  server = await start();
});
after(() => server.close());

test('the demo user without a company binds Горизонт by its e-mail, gets its chat, and loses both on leaving', async () => {
  const { access_token } = await login(server.url, BINDING_DEMO.nickname);
  const me = client(server.url, access_token);
  const profile = async () => (await me.get('/api/v2/profile')).body.data;
  const companyChats = async (id: number) => (await me.get(`/api/v2/chats/for-company/${id}?page=1&per_page=20`)).status;

  const before = await profile();
  assert.deepEqual(before.companies, []);
  assert.equal(before.user.email, BINDING_DEMO.email);

  assert.equal((await me.post('/api/v2/ldap/send-activation-code', { identifier: BINDING_DEMO.email })).status, 200);
  assert.equal((await me.post('/api/v2/ldap/bind', { identifier: BINDING_DEMO.email, code: '12345' })).status, 200);
  const bound = await profile();
  assert.deepEqual(bound.companies.map((c: { name: string }) => c.name), ['АО «Горизонт»']);
  const id = bound.companies[0].id;
  const chats = (await me.get(`/api/v2/chats/for-company/${id}?page=1&per_page=20`)).body.data;
  assert.deepEqual(chats.map((c: { name: string }) => c.name), ['Маркетинг']);

  assert.equal((await me.delete('/api/v2/user/unbind-from-company', { company_id: id })).status, 200);
  assert.deepEqual((await profile()).companies, []);
  assert.equal(await companyChats(id), 403);
});
