// The long chat's message list inside the real host window, whose engine is older than the browser the
// web tests use: pages come in once each as the user goes up, and going back down the content moves by
// exactly each step (boxes of rows far from the view hold only their height and are drawn again ahead).
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { connectPage, openSignedIn, waitFor, useDisplay, BACKEND_PORT } from './lib.mjs';

const BACKEND = `http://localhost:${BACKEND_PORT}`;
const screen = useDisplay();
let page;
after(() => page?.close());

test('pages in the long chat once each while going up, and going back down nothing in view jumps', async () => {
  await screen.startBackend();
  const res = await fetch(`${BACKEND}/test/login`, { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify({ user: 'ivan_petrov' }) });
  const tokens = await res.json();
  const found = await fetch(`${BACKEND}/api/v2/search/chats/${encodeURIComponent('Архив проекта')}`, { headers: { authorization: `Bearer ${tokens.access_token}` } });
  const chat = (await found.json()).data.find((c) => c.name === 'Архив проекта «Маяк»');
  assert.ok(chat, 'the long demo chat');

  const host = await screen.startHost({ home: mkdtempSync(path.join(tmpdir(), 'tolvek-home-')) });
  await openSignedIn(host, `/chats/all/chat/${chat.id}`, { access_token: tokens.access_token, refresh_token: tokens.refresh_token });
  page = await connectPage(host, (t) => t.url.startsWith('tolvek://localhost'));
  // rows far from the view leave the page: the list tells how many it holds
  const rows = () => page.evaluate(`Number(document.querySelector('[data-testid="messages-list"]')?.dataset.loaded ?? 0)`);
  await waitFor('the newest page', async () => (await rows()) >= 30);

  // up through four more pages: the older sentinel brought into view, each time one page more
  for (let loaded = 30; loaded < 150; loaded += 30) {
    await page.evaluate(`document.querySelector('[data-testid="messages-list"] [data-sentinel="older"]').scrollIntoView({ block: 'center' }), true`);
    await waitFor(`page ${loaded / 30 + 1}`, async () => (await rows()) >= loaded + 30);
  }
  await waitFor('the list at rest', () => page.evaluate(`!document.querySelector('[data-testid="messages-list"]').hasAttribute('data-fetching')`));
  const ids = await page.evaluate(`[...document.querySelectorAll('[data-testid="messages-list"] [data-message-id]')].map((r) => r.dataset.messageId)`);
  assert.equal(new Set(ids).size, ids.length, 'no message twice');
  const loaded = await rows();
  assert.ok(loaded >= 150 && loaded < 180, `${loaded} messages after four pages`);
  assert.ok(ids.length > 0 && ids.length <= loaded, `${ids.length} rows in the page`);

  // from three views below the top (clear of the older sentinel) down to the newest end, half a view a step
  const walk = await page.evaluate(`(async () => {
    const el = document.querySelector('[data-testid="messages-list"]');
    const frames = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
    const inView = () => {
      const view = el.getBoundingClientRect();
      return [...el.querySelectorAll('[data-message-id]')].find((row) => {
        const box = row.getBoundingClientRect();
        return box.top > view.top && box.bottom < view.bottom;
      });
    };
    el.scrollTop = -(el.scrollHeight - el.clientHeight) + 3 * el.clientHeight;
    await frames();
    let drift = 0;
    let steps = 0;
    while (el.scrollTop < 0) {
      const row = inView();
      const [top, offset] = [row.getBoundingClientRect().top, el.scrollTop];
      const asked = Math.min(0, offset + el.clientHeight / 2);
      el.scrollTop = asked;
      await frames();
      // against the step asked for: the engine's scroll anchoring moves the offset itself when a box
      // below the view is drawn again, and then nothing in view moves
      drift = Math.max(drift, Math.abs(row.getBoundingClientRect().top - top - (offset - asked)));
      steps += 1;
    }
    return { drift, steps, busy: el.hasAttribute('data-fetching') };
  })()`);
  assert.ok(walk.steps > 10, `${walk.steps} steps`);
  assert.equal(walk.busy, false);
  assert.ok(walk.drift <= 1, `a row in view moved ${walk.drift} px more or less than the step`);
});
