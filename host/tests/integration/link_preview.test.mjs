import { test } from 'node:test';
import assert from 'node:assert/strict';
import { BACKEND_PORT as PORT, connectPage, openSignedIn, waitFor, useDisplay } from './lib.mjs';

// A link card inside the host: the preview's picture comes through the host's HTTP client as bytes and is
// shown from an in-memory address (a browser shows the card without it).
const BACKEND = `http://localhost:${PORT}`;
const screen = useDisplay();

const post = async (p, body) => {
  const res = await fetch(`${BACKEND}${p}`, { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify(body) });
  assert.equal(res.status, 200, p);
  return res.json();
};

test('a link card shows the preview picture fetched by the host', async () => {
  await screen.startBackend();
  const { access_token, refresh_token } = await post('/test/login', { user: 'anna_smirnova' });
  const { chats } = await (await fetch(`${BACKEND}/test/chats?user=anna_smirnova`)).json();
  const hike = chats.find((c) => c.name.startsWith('Поход на Эльбрус'));
  assert.ok(hike, 'the demo group');
  await post('/test/as/3/send', { chat_id: hike.id, text: 'Маршрут тут: https://example.com/page' });

  const host = await screen.startHost();
  await openSignedIn(host, `/chats/all/chat/${hike.id}`, { access_token, refresh_token });
  const page = await connectPage(host, (t) => t.url.startsWith('tolvek://localhost'));
  const card = `[...document.querySelectorAll('[data-testid="link-card"]')].find((c) => c.textContent.includes('https://example.com/page'))`;
  await waitFor('the card with its preview', () => page.evaluate(`!!${card}?.querySelector('[data-testid="link-preview"]')`));
  const src = await waitFor('the picture', () => page.evaluate(`${card}?.querySelector('img')?.src ?? null`));
  assert.match(src, /^blob:/, 'shown from the fetched bytes, not from the address');
  const size = await waitFor('the picture decoded', () =>
    page.evaluate(`(() => { const i = ${card}.querySelector('img'); return i.complete && i.naturalWidth ? [i.naturalWidth, i.naturalHeight] : null; })()`),
  );
  assert.deepEqual(size, [240, 160]);
  page.close();
});
