import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { BACKEND_PORT as PORT, connectPage, openSignedIn, waitFor, useDisplay } from './lib.mjs';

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
  await first.stop();

  // without the backend, only the file can bring the profile back
  await backend.stop();
  const second = await screen.startHost({ home });
  // local storage may not have reached the disk before the kill: sign in again, the cache file is what counts
  await openSignedIn(second, '/profile', { access_token, refresh_token });
  page = await appPage(second);
  await waitFor('the restored profile', () =>
    page.evaluate(`document.querySelector('[data-testid="profile-nickname"]')?.textContent === 'anna_smirnova'`),
  );
  page.close();
});
