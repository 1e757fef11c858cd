import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, readFileSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import net from 'node:net';
import { BACKEND_PORT as PORT, connectPage, freePort, localStorageOnDisk, openSignedIn, waitFor, useDisplay } from './lib.mjs';

// The client of a local build talks to the development backend on its default port.
const BACKEND = `http://localhost:${PORT}`;
const screen = useDisplay();

/** The main window's page, once its document is the client's own. */
async function appPage(host) {
  const page = await connectPage(host, (t) => t.url.startsWith('tolvek://localhost'));
  await waitFor('the client loaded', () =>
    page.evaluate(`location.origin === 'tolvek://localhost' && document.readyState === 'complete' && !!document.querySelector('#root > *')`),
  );
  return page;
}

test('the query cache is written under Documents and restored from there at the next start', async () => {
  const backend = await screen.startBackend();
  const res = await fetch(`${BACKEND}/test/login`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ user: 'anna_smirnova' }),
  });
  assert.equal(res.status, 200);
  const { access_token, refresh_token } = await res.json();

  const home = mkdtempSync(path.join(tmpdir(), 'tolvek-home-'));
  const file = path.join(home, 'Documents', 'Tolvek', 'cache', 'json', 'state');

  const first = await screen.startHost({ home });
  await openSignedIn(first, '/profile', { access_token, refresh_token });
  let page = await appPage(first);
  await waitFor('the profile on screen', () =>
    page.evaluate(`document.querySelector('[data-testid="profile-nickname"]')?.textContent === 'anna_smirnova'`),
  );
  const snapshot = await waitFor('the snapshot file', () => {
    if (!existsSync(file)) return null;
    const s = JSON.parse(readFileSync(file, 'utf8'));
    return s.clientState?.queries?.some((q) => q.queryHash === '["get-viewer"]') ? s : null;
  });
  assert.equal(snapshot.buster, '');
  assert.ok(Date.now() - snapshot.timestamp < 5 * 60000);
  const text = readFileSync(file, 'utf8');
  assert.ok(!text.includes(access_token) && !text.includes(refresh_token), 'no token in the snapshot');
  assert.ok(!snapshot.clientState.queries.some((q) => q.queryHash.includes('files')));
  page.close();
  // Killed before the engine wrote local storage, the next start would be signed out, and would drop the
  // file of an account it does not know.
  await waitFor('the session on disk', () => localStorageOnDisk(home, refresh_token), 60000, 500);
  await first.stop();

  // without the backend, only the file can bring the profile back
  await backend.stop();
  const second = await screen.startHost({ home });
  await openSignedIn(second, '/profile', { access_token, refresh_token });
  page = await appPage(second);
  await waitFor('the restored profile', () =>
    page.evaluate(`document.querySelector('[data-testid="profile-nickname"]')?.textContent === 'anna_smirnova'`),
  );
  page.close();
});


/**
 * The backend's address as the program knows it, passed on to a backend elsewhere: closing it is the
 * backend gone for the program (connections refused), while the backend keeps its sessions.
 */
async function backendDoor(port, target) {
  let server;
  const open = new Set();
  const openDoor = () =>
    new Promise((resolve, reject) => {
      server = net.createServer((client) => {
        const upstream = net.connect(target, '127.0.0.1');
        const drop = () => {
          client.destroy();
          upstream.destroy();
          open.delete(client);
          open.delete(upstream);
        };
        open.add(client).add(upstream);
        for (const s of [client, upstream]) s.on('error', drop).on('close', drop);
        client.pipe(upstream).pipe(client);
      });
      server.once('error', reject).listen(port, () => resolve());
    });
  const closeDoor = () =>
    new Promise((resolve) => {
      for (const s of open) s.destroy();
      server.close(() => resolve());
    });
  await openDoor();
  return { open: openDoor, close: closeDoor };
}

/** The chat cards on screen, top to bottom: name and second row. */
const shownChats = (page) =>
  page
    .evaluate(`JSON.stringify([...document.querySelectorAll('[data-testid="chat-card"]')].map((c) =>
      c.getAttribute('aria-label') + ': ' + (c.querySelector('[data-testid="chat-card-text"]')?.textContent ?? '')))`)
    .then(JSON.parse);

test('two starts without the backend both show the cached chat list; with the backend back the list is fresh', async () => {
  const port = await freePort();
  const backendUrl = `http://localhost:${port}`;
  await screen.startBackend({ port });
  const door = await backendDoor(PORT, port);
  try {
    const call = (route, body) =>
      fetch(`${backendUrl}${route}`, { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify(body) });
    const tokens = await (await call('/test/login', { user: 'anna_smirnova' })).json();
    const home = mkdtempSync(path.join(tmpdir(), 'tolvek-home-'));
    const file = path.join(home, 'Documents', 'Tolvek', 'cache', 'json', 'state');
    const chatsEntry = () => {
      if (!existsSync(file)) return null;
      try {
        return JSON.parse(readFileSync(file, 'utf8')).clientState?.queries?.find((q) => q.queryHash === '["get-chats","all"]') ?? null;
      } catch {
        return null; // caught while being written
      }
    };

    const first = await screen.startHost({ home });
    await openSignedIn(first, '/chats/all', tokens);
    let page = await appPage(first);
    await waitFor('the chat list', async () => (await shownChats(page)).length > 3);
    const online = await shownChats(page);
    await waitFor('the chat list in the snapshot', () => chatsEntry()?.state?.data);
    page.close();
    await waitFor('the session on disk', () => localStorageOnDisk(home, tokens.refresh_token), 60000, 500);
    await first.stop();

    await door.close();
    for (const start of [1, 2]) {
      const host = await screen.startHost({ home });
      const startedAt = Date.now();
      await openSignedIn(host, '/chats/all', tokens);
      page = await appPage(host);
      await waitFor(`the cached list, offline start ${start}`, async () => JSON.stringify(await shownChats(page)) === JSON.stringify(online));
      // the refresh a second after the restore fails; what is written after it still holds the list
      await waitFor(`a snapshot written after the failed refresh, start ${start}`, () => existsSync(file) && statSync(file).mtimeMs > startedAt + 1500);
      await new Promise((r) => setTimeout(r, 500));
      const entry = chatsEntry();
      assert.equal(entry?.state?.status, 'success', `the list in the snapshot after offline start ${start}`);
      assert.ok(entry.state.data.pages[0].data.data.length > 3);
      assert.deepEqual(await shownChats(page), online, `still shown after the failed refresh, start ${start}`);
      page.close();
      await host.stop();
    }

    // someone wrote while the program was offline; with the backend back the next start shows it
    const { chats } = await fetch(`${backendUrl}/test/chats?user=2`).then((r) => r.json());
    const hike = chats.find((c) => c.name === 'Поход на Эльбрус 🏔');
    const text = `Снова на связи ${Date.now()}`;
    assert.equal((await call('/test/as/2/send', { chat_id: hike.id, text })).status, 200);
    await door.open();
    const last = await screen.startHost({ home });
    await openSignedIn(last, '/chats/all', tokens);
    page = await appPage(last);
    await waitFor('the fresh list', async () => (await shownChats(page)).some((line) => line.includes(text)));
    page.close();
  } finally {
    await door.close().catch(() => {});
  }
});
