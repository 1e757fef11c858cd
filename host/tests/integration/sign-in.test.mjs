// The whole sign-in inside the desktop program: its own origin and client, the backend's page,
// the return to the program and the chat list.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { BACKEND_PORT, waitFor, connectPage, useDisplay } from './lib.mjs';

const screen = useDisplay({ backend: true, host: true });

test('signs in through the backend page and lands on the chat list', async () => {
  // the window leaves for the authorization page as the desktop client
  const login = await connectPage(screen.host, (t) => t.url.includes('/oauth/authorize?'), 60000);
  const authorize = new URL(login.target.url);
  assert.equal(authorize.searchParams.get('client_id'), '10');
  assert.equal(authorize.searchParams.get('redirect_uri'), 'tolvek://localhost/callback');
  await waitFor('demo users', () => login.evaluate(`!!document.querySelector('button[data-user-id="1"]')`));
  // the return to /callback and the chat list after it, on the page's own clock
  await login.send('Page.enable');
  await login.send('Page.addScriptToEvaluateOnNewDocument', {
    source: `if (location.pathname === '/callback') sessionStorage.setItem('__callbackAt', String(performance.timeOrigin));
    else if (sessionStorage.getItem('__callbackAt')) new MutationObserver((_, o) => {
      if (!document.querySelector('nav[aria-label="Навигация"]')) return;
      window.__chatListAfter = performance.timeOrigin + performance.now() - Number(sessionStorage.getItem('__callbackAt'));
      o.disconnect();
    }).observe(document, { childList: true, subtree: true });`,
  });
  await login.evaluate(`document.querySelector('button[data-user-id="1"]').click(), true`);

  const app = await connectPage(screen.host, (t) => t.url.startsWith('tolvek://localhost/chats/all'), 60000);
  const items = await waitFor('navigation bar', () =>
    app.evaluate(`(() => { const nav = document.querySelector('nav[aria-label="Навигация"]'); return nav && [...nav.querySelectorAll('button')].map((b) => b.textContent.replace(/\\d+\\+?$/, '')); })()`),
  );
  // inside the program the bar has no sign-out item
  assert.deepEqual(items, ['Контакты', 'Сообщения', 'Профиль']);
  const shown = await waitFor('the time of the chat list', () => app.evaluate('window.__chatListAfter'));
  // the program has no position source here: it says so at once, and the sign-in does not wait on it.
  // The figure is printed; the bound only tells a wait on a position (10 s and more) from none, so a busy
  // machine does not fail it.
  console.log(`# sign-in: the chat list showed ${Math.round(shown)} ms after the return to /callback`);
  assert.ok(shown < 8000, `the chat list showed ${Math.round(shown)} ms after the return to /callback`);
  const stored = await app.evaluate(`JSON.parse(localStorage.getItem('viewer_storage')).tokens.access_token.length > 0`);
  assert.equal(stored, true);
  app.close();
  login.close();  // its script measured the time above
});

test('after the sign-in the chat list of the program is the viewer\'s, and a chat opens from it', async () => {
  const app = await connectPage(screen.host, (t) => t.url.startsWith('tolvek://localhost/chats/all'), 60000);
  const expected = await (await fetch(`http://localhost:${BACKEND_PORT}/test/chats?user=1`)).json();
  const names = await waitFor('the first page of chats', () =>
    app.evaluate(`(() => {
      const list = document.querySelector('[data-testid="chats-list"]');
      if (!list || list.getAttribute('aria-busy') !== 'false') return null;
      const cards = [...list.querySelectorAll('[data-testid="chat-card"]')].map((c) => c.getAttribute('aria-label'));
      return cards.length >= 16 ? cards : null;
    })()`),
  );
  // the bot card first, then a page of the viewer's own chats
  assert.equal(names[0], 'ChatGPT');
  assert.equal(names.length, 16);
  const theirs = new Set(expected.chats.map((c) => c.name));
  for (const name of names.slice(1)) assert.ok(theirs.has(name), `${name} is one of the viewer's chats`);

  // the bot's picture comes from the program's own files
  const picture = await waitFor('the bot picture', () =>
    app.evaluate(`(() => { const img = document.querySelector('[data-chat-id="0.1"] img'); return img && img.complete && img.naturalWidth > 0 ? img.src : null; })()`),
  );
  assert.match(picture, /^tolvek:\/\/localhost\/static\/media\/1-15-10\./);

  await app.evaluate(`document.querySelector('[data-testid="chat-card"][aria-label="Иван Петров"]').click(), true`);
  const header = await waitFor('the chat header', () =>
    app.evaluate(`document.querySelector('[data-testid="chat-header"]')?.textContent || null`),
  );
  assert.match(header, /Иван Петров/);
  const url = await app.evaluate('location.pathname');
  assert.match(url, /^\/chats\/all\/chat\/\d+$/);
  app.close();
});
