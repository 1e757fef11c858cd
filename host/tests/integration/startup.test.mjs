// The real executable with the embedded web client: the one main window, and storage that
// survives a restart.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { waitFor, windowGeometry, connectPage, xdo, openSignedIn, useDisplay, localStorageOnDisk } from './lib.mjs';

const exec = promisify(execFile);
const screen = useDisplay();
let home;

test('one window Tolvek of 800 by 600, at least 450 by 470, showing the web client', async () => {
  const host = await screen.startHost();
  home = host.home;
  try {
    const g = await waitFor('window Tolvek', () => windowGeometry(screen.display, 'Tolvek'));
    assert.deepEqual([g.width, g.height], [800, 600]);
    const visible = await xdo(screen.display, ['search', '--onlyvisible', '--name', '.']);
    const titles = await Promise.all(visible.map((id) => xdo(screen.display, ['getwindowname', id])));
    assert.deepEqual(titles.flat().filter((t) => t === 'Tolvek'), ['Tolvek'], 'exactly one window');
    const { stdout } = await exec('xprop', ['-id', g.id, 'WM_NORMAL_HINTS'], { env: { ...process.env, DISPLAY: screen.display } });
    assert.match(stdout, /minimum size: 450 by 470/);

    // the client itself sends a window without a session to the sign-in, as the desktop client
    await connectPage(host, (t) => /\/oauth\/authorize\?client_id=10&redirect_uri=tolvek:\/\/localhost\/callback/.test(t.url));
    await openSignedIn(host);
    const page = await connectPage(host, (t) => t.url.startsWith('tolvek://localhost/'));
    const shown = await waitFor('the client rendered', () =>
      page.evaluate(`document.querySelector('#root')?.childElementCount > 0 && ({
        title: document.title,
        mounts: ['root', 'calls-root', 'modal-root', 'notification-root', 'swiper-root'].every((id) => document.getElementById(id)),
        script: [...document.scripts].some((s) => s.src.includes('/static/js/main.')),
        host: typeof window.__HOST__,
      })`),
    );
    assert.deepEqual(shown, { title: 'Tolvek', mounts: true, script: true, host: 'object' });

    // keep something in local storage and IndexedDB, to be found after a restart
    await page.evaluate(`localStorage.setItem('tolvek-restart-check', 'kept-across-runs-1'); true`);
    await page.evaluate(`new Promise((resolve, reject) => {
      const open = indexedDB.open('tolvek-restart-check', 1);
      open.onupgradeneeded = () => open.result.createObjectStore('s');
      open.onsuccess = () => {
        const tx = open.result.transaction('s', 'readwrite');
        tx.objectStore('s').put('kept-across-runs-2', 'k');
        tx.oncomplete = () => resolve(true);
        tx.onerror = () => reject(tx.error);
      };
    })`);
    page.close();
    // the engine writes local storage a little later; wait until it is on disk
    await waitFor('local storage on disk', () => localStorageOnDisk(home, 'kept-across-runs-1'), 60000, 500);
  } finally {
    await host.stop();
  }
});

test('local storage and IndexedDB are kept across runs', async () => {
  assert.ok(home, 'the first start ran');
  const host = await screen.startHost({ home });
  try {
    const page = await connectPage(host, (t) => t.url.startsWith('tolvek://localhost/'));
    const kept = await waitFor('stored values', () =>
      page.evaluate(`new Promise((resolve) => {
        const open = indexedDB.open('tolvek-restart-check', 1);
        open.onupgradeneeded = () => open.result.createObjectStore('s');
        open.onsuccess = () => {
          const get = open.result.transaction('s').objectStore('s').get('k');
          get.onsuccess = () => resolve([localStorage.getItem('tolvek-restart-check'), get.result ?? null]);
        };
      })`),
    );
    assert.deepEqual(kept, ['kept-across-runs-1', 'kept-across-runs-2']);
    page.close();
  } finally {
    await host.stop();
  }
});
