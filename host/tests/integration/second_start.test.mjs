// A second start hands its folder and arguments to the running instance and ends; a lock left
// by a dead instance does not stop the next start.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { startDisplay, startHost, waitFor, EXE as REAL_EXE } from './lib.mjs';
import { hostWindows, closeWindow, listenInPage, heard, startWithPage } from './services_helpers.mjs';

const EXE = process.env.TOLVEK_TEST_EXE ?? REAL_EXE;
let screen;
before(async () => {
  screen = await startDisplay({ tray: true });
});
after(async () => {
  await screen?.stop();
});

const start = (home) => startWithPage(screen.display, { exe: EXE, home });

test('a second start with a and b shows main, tells the pages and ends with 0 without a window', async () => {
  const first = await start();
  try {
    await listenInPage(first.page, 'single-instance');
    await first.page.evaluate(`window.__kept = 'first-page'; true`);
    await closeWindow(screen.display, first.main.id);
    await waitFor('main hidden', async () => (await hostWindows(screen.display)).length === 0);

    const folder = mkdtempSync(path.join(tmpdir(), 'tolvek-cwd-'));
    const second = await startHost({ display: screen.display, exe: EXE, home: first.host.home, args: ['a', 'b'], cwd: folder });
    assert.deepEqual(await second.exited, { code: 0, signal: null });
    // by the time it ended, the first instance had handled it
    const events = await heard(first.page, 'single-instance');
    assert.equal(events.length, 1);
    assert.deepEqual(events[0].payload, { args: [EXE, 'a', 'b'], cwd: folder });
    assert.equal(events[0].windowLabel, null);
    assert.equal(events[0].event, 'single-instance');

    const windows = await waitFor('main shown', async () => {
      const w = await hostWindows(screen.display);
      return w.length ? w : null;
    });
    assert.equal(windows.length, 1, 'only the first instance has a window');
    assert.equal(await first.page.evaluate('window.__kept'), 'first-page');
    assert.equal(first.host.child.exitCode, null);
    first.page.close();
  } finally {
    await first.host.stop();
  }
});

test('a lock left by an instance that died lets the next start run as the first', async () => {
  const dead = await start();
  const home = dead.host.home;
  dead.page.close();
  dead.host.child.kill('SIGKILL');
  await dead.host.exited;
  assert.ok(existsSync(path.join(home, 'app.tolvek.desktop-sim')), 'the lock is left behind');
  await waitFor('dead window gone', async () => (await hostWindows(screen.display)).length === 0);

  const next = await start(home);
  try {
    assert.equal(next.host.child.exitCode, null, 'runs as an ordinary start');
    await listenInPage(next.page, 'single-instance');
    // and it is the instance later starts hand over to
    const third = await startHost({ display: screen.display, exe: EXE, home, args: ['c'] });
    assert.deepEqual(await third.exited, { code: 0, signal: null });
    assert.deepEqual((await heard(next.page, 'single-instance')).map((e) => e.payload.args), [[EXE, 'c']]);
    next.page.close();
  } finally {
    await next.host.stop();
  }
});
