// The whole sign-in inside the desktop program: its own origin and client, the backend's page,
// the return to the program and the chat list.
import { test, after, before } from 'node:test';
import assert from 'node:assert/strict';
import { startDisplay, startHost, startDevBackend, waitFor, connectPage } from './lib.mjs';

before(async () => {
  backend = await startDevBackend();
  display = await startDisplay();
  host = await startHost({ display: display.display });
});
after(async () => {
  await host?.stop();
  await display?.stop();
  await backend?.stop();
});

test('signs in through the backend page and lands on the chat list', async () => {
  // the window leaves for the authorization page as the desktop client
  const login = await connectPage(host, (t) => t.url.includes('/oauth/authorize?'), 60000);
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
  login.close();

  const app = await connectPage(host, (t) => t.url.startsWith('tolvek://localhost/chats/all'), 60000);
  const items = await waitFor('navigation bar', () =>
    app.evaluate(`(() => { const nav = document.querySelector('nav[aria-label="Навигация"]'); return nav && [...nav.querySelectorAll('button')].map((b) => b.textContent.replace(/\\d+\\+?$/, '')); })()`),
  );
  // inside the program the bar has no sign-out item
  assert.deepEqual(items, ['Контакты', 'Сообщения', 'Профиль']);
  console.log('DBG', await app.evaluate('JSON.stringify({h: location.href, s: sessionStorage.getItem("__callbackAt"), n: !!document.querySelector("nav"), a: window.__chatListAfter, nav: performance.getEntriesByType("navigation")[0].name})')); const shown = await waitFor('the time of the chat list', () => app.evaluate('window.__chatListAfter'), 3000);
  // the program has no position source here: it says so at once, and the sign-in does not wait on it
  assert.ok(shown < 2000, `the chat list showed ${Math.round(shown)} ms after the return to /callback`);
  const stored = await app.evaluate(`JSON.parse(localStorage.getItem('viewer_storage')).tokens.access_token.length > 0`);
  assert.equal(stored, true);
  app.close();
});
