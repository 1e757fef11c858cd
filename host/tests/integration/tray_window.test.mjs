// The tray icon and the main window's close under a real tray host, and the window geometry
// kept across runs.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { waitFor, xdo, EXE as REAL_EXE, useDisplay } from './lib.mjs';
import { mainWindow, hostWindows, clickTray, pickTrayItem, isMinimized, closeWindow, startWithPage } from './services_helpers.mjs';

const EXE = process.env.TOLVEK_TEST_EXE ?? REAL_EXE;
const stateFile = (home) => path.join(home, '.config', 'app.tolvek.desktop', '.window-state');
const screen = useDisplay({ tray: true });

const start = (home) => startWithPage(screen.display, { exe: EXE, home });

test('closing main hides it; a tray left click brings it back with the page as it was', async () => {
  const { host, main, page } = await start();
  try {
    assert.deepEqual([main.width, main.height], [800, 600], 'no saved state: 800 by 600');
    await page.evaluate(`window.__kept = 'before-close-' + Math.random(); true`);
    const kept = await page.evaluate('window.__kept');
    const origin = await page.evaluate('performance.timeOrigin');

    await closeWindow(screen.display, main.id);
    await waitFor('main hidden', async () => (await hostWindows(screen.display)).length === 0);
    assert.equal(host.child.exitCode, null, 'the program keeps running');
    assert.equal(await page.evaluate('window.__kept'), kept, 'the hidden page keeps running');

    await clickTray(screen.display, 1);
    const back = await waitFor('main shown again', () => mainWindow(screen.display));
    await waitFor('left click line', () => host.stdout.includes('system tray received a left click\n'));
    assert.deepEqual([back.x, back.y, back.width, back.height], [main.x, main.y, main.width, main.height]);
    assert.equal(await page.evaluate('window.__kept'), kept, 'same page, no reload');
    assert.equal(await page.evaluate('performance.timeOrigin'), origin);
    page.close();
  } finally {
    await host.stop();
  }
});

test('right and double clicks write their lines; hide minimizes and open leaves it minimized', async () => {
  const { host, main, page } = await start();
  try {
    await closeWindow(screen.display, main.id);
    await waitFor('main hidden', async () => (await hostWindows(screen.display)).length === 0);

    await clickTray(screen.display, 3);
    await waitFor('right click line', () => host.stdout.includes('system tray received a right click\n'));
    assert.equal((await hostWindows(screen.display)).length, 0, 'a right click does not show main');
    await xdo(screen.display, ['key', 'Escape']);  // closes the menu again

    await clickTray(screen.display, 1, 2);
    await waitFor('double click line', () => host.stdout.includes('system tray received a double click\n'));

    const shown = await waitFor('main shown', () => mainWindow(screen.display));
    await pickTrayItem(screen.display, 2);  // "Свернуть"
    await waitFor('main minimized', () => isMinimized(screen.display, shown.id));
    await pickTrayItem(screen.display, 0);  // "Открыть"
    // give the show a chance to act, then check it left the window minimized
    await waitFor('menu closed', async () => (await hostWindows(screen.display, { visible: true })).every((w) => w.height >= 300));
    await page.evaluate('new Promise((r) => setTimeout(() => r(true), 300))');
    assert.equal(await isMinimized(screen.display, shown.id), true, 'open does not restore a minimized window');
    page.close();
  } finally {
    await host.stop();
  }
});

test('the next start opens at the saved geometry; quit ends with 0 and leaves the file untouched', async () => {
  const home = mkdtempSync(path.join(tmpdir(), 'tolvek-home-'));
  mkdirSync(path.dirname(stateFile(home)), { recursive: true });
  const saved = { main: { x: 150, y: 90, width: 960, height: 700, maximized: false, visible: true, decorated: true, fullscreen: false } };
  writeFileSync(stateFile(home), JSON.stringify(saved));
  const before = { text: readFileSync(stateFile(home), 'utf8'), mtime: statSync(stateFile(home)).mtimeMs };

  const { host, page } = await start(home);
  try {
    // the window manager's frame sits between the saved (frame) position and the client area
    const at = (w) => w && w.width === 960 && w.height === 700 && w.x >= 150 && w.x < 170 && w.y >= 90 && w.y < 140;
    let last;
    await waitFor('saved geometry restored', async () => at((last = await mainWindow(screen.display))), 15000).catch(() => {
      assert.fail(`main is at ${JSON.stringify(last)}`);
    });
    page.close();

    await pickTrayItem(screen.display, 1);  // "Закрыть"
    const end = await host.exited;
    assert.deepEqual(end, { code: 0, signal: null });
    assert.equal(readFileSync(stateFile(home), 'utf8'), before.text);
    assert.equal(statSync(stateFile(home)).mtimeMs, before.mtime);
  } finally {
    await host.stop();
  }
});

test('an orderly end saves each window, and the next start opens where it was left', async () => {
  const { host, main, page } = await start();
  const home = host.home;
  try {
    const { execFile } = await import('node:child_process');
    const run = (args) => new Promise((r) => execFile('xdotool', args, { env: { ...process.env, DISPLAY: screen.display } }, r));
    await run(['windowsize', main.id, '1010', '720']);
    await run(['windowmove', main.id, '60', '70']);
    const moved = await waitFor('moved and resized', async () => {
      const w = await mainWindow(screen.display);
      return w && w.width === 1010 && w.height === 720 ? w : null;
    });
    page.close();
    host.child.kill('SIGTERM');  // what a session's end sends
    assert.deepEqual(await host.exited, { code: 0, signal: null });
    const state = JSON.parse(readFileSync(stateFile(home), 'utf8'));
    assert.deepEqual([state.main.width, state.main.height, state.main.visible, state.main.maximized], [1010, 720, true, false]);

    const again = await start(home);
    try {
      const want = [moved.x, moved.y, moved.width, moved.height];
      let last;
      await waitFor('restored', async () => {
        last = await mainWindow(screen.display);
        return last && JSON.stringify([last.x, last.y, last.width, last.height]) === JSON.stringify(want);
      }, 15000).catch(() => assert.fail(`main is at ${JSON.stringify(last)}, not ${want}`));
      again.page.close();
    } finally {
      await again.host.stop();
    }
  } finally {
    await host.stop();
  }
});
