import { test, after, before } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import net from 'node:net';
import { connectPage, openSignedIn, startDisplay, startHost, waitFor } from './lib.mjs';

// The client of a local build talks to the development backend on its default port.
const PORT = 8765;
const BACKEND = `http://localhost:${PORT}`;
const backendDir = path.resolve(import.meta.dirname, '../../../dev-backend');

const portFree = () =>
  new Promise((resolve) => {
    const s = net.createServer();
    s.once('error', () => resolve(false));
    s.listen(PORT, '127.0.0.1', () => s.close(() => resolve(true)));
  });

function startBackend() {
  const child = spawn(process.execPath, ['--import', 'tsx', 'src/main.ts'], {
    cwd: backendDir,
    env: { ...process.env, PORT: String(PORT), TEST_CONTROL: '1' },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let log = '';
  const ready = new Promise((resolve, reject) => {
    child.stdout.on('data', (d) => {
      log += d;
      if (log.includes('tolvek dev backend on')) resolve();
    });
    child.stderr.on('data', (d) => (log += d));
    child.on('exit', (code) => reject(new Error(`backend exited with ${code} (is port ${PORT} taken?):\n${log}`)));
  });
  const exited = new Promise((resolve) => child.on('exit', resolve));
  return {
    ready,
    async stop() {
      if (child.exitCode === null && child.signalCode === null) child.kill('SIGTERM');
      await exited;
    },
  };
}

let display;
let backend;
const hosts = [];
before(async () => {
  display = await startDisplay();
});
after(async () => {
  for (const h of hosts) await h.stop();
  await backend?.stop();
  await display?.stop();
});

/** The main window's page, once its document is the client's own. */
async function appPage(host) {
  const page = await connectPage(host, (t) => t.url.startsWith('tolvek://localhost'));
  await waitFor('the client loaded', () =>
    page.evaluate(`location.origin === 'tolvek://localhost' && document.readyState === 'complete' && !!document.querySelector('#root > *')`),
  );
  return page;
}

test('the query cache is written under Documents and restored from there at the next start', async () => {
  // other suites may hold the port for a while
  await waitFor(`port ${PORT} free`, portFree, 200000, 500);
  backend = startBackend();
  await backend.ready;
  const res = await fetch(`${BACKEND}/test/login`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ user: 'anna_smirnova' }),
  });
  assert.equal(res.status, 200);
  const { access_token, refresh_token } = await res.json();

  const home = mkdtempSync(path.join(tmpdir(), 'tolvek-home-'));
  const file = path.join(home, 'Documents', 'Tolvek', 'cache', 'json', 'state');

  const first = await startHost({ display: display.display, home });
  hosts.push(first);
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
  backend = undefined;
  const second = await startHost({ display: display.display, home });
  hosts.push(second);
  // local storage may not have reached the disk before the kill: sign in again, the cache file is what counts
  await openSignedIn(second, '/profile', { access_token, refresh_token });
  page = await appPage(second);
  await waitFor('the restored profile', () =>
    page.evaluate(`document.querySelector('[data-testid="profile-nickname"]')?.textContent === 'anna_smirnova'`),
  );
  page.close();
});
