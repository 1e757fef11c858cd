// A second start hands its folder and arguments to the running instance and ends; a lock left
// by a dead instance does not stop the next start.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { chmodSync, existsSync, mkdtempSync, readdirSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { startHost, waitFor, EXE as REAL_EXE, useDisplay } from './lib.mjs';
import { hostWindows, closeWindow, listenInPage, heard, startWithPage } from './services_helpers.mjs';

const EXE = process.env.TOLVEK_TEST_EXE ?? REAL_EXE;
// the web engine's helper program, where Qt keeps it
const ENGINE_HELPER =
  process.env.QTWEBENGINEPROCESS_PATH ??
  path.join(execFileSync('qtpaths6', ['--query', 'QT_INSTALL_LIBEXECS'], { encoding: 'utf8' }).trim(), 'QtWebEngineProcess');
const screen = useDisplay({ tray: true });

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

test('a second start that hands over never starts the web engine: no profile of its own, no engine process', async () => {
  const first = await start();
  try {
    // folders of its own for what the engine keeps on disk: the engine's start makes its profile there
    const own = mkdtempSync(path.join(tmpdir(), 'tolvek-second-'));
    // and the engine's helper program, which it starts as soon as it starts itself, noted as it runs
    const started = path.join(own, 'engine-started');
    const helper = path.join(own, 'engine-helper');
    writeFileSync(helper, `#!/bin/sh\necho "$@" >> '${started}'\nexec '${ENGINE_HELPER}' "$@"\n`);
    chmodSync(helper, 0o755);
    const env = { XDG_DATA_HOME: path.join(own, 'data'), XDG_CACHE_HOME: path.join(own, 'cache'), QTWEBENGINEPROCESS_PATH: helper };
    const second = await startHost({ display: screen.display, exe: EXE, home: first.host.home, env });
    assert.deepEqual(await second.exited, { code: 0, signal: null });
    // (fonts keep a cache of their own there; the engine's are its profile's "webview" folders)
    const made = readdirSync(own, { recursive: true }).map(String);
    assert.deepEqual(made.filter((p) => /webview|QtWebEngine|engine-started/i.test(p)), [], made.join(', '));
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

test('two starts at the same moment end with one running program; the other hands over and ends with 0', async () => {
  const home = mkdtempSync(path.join(tmpdir(), 'tolvek-home-'));
  const both = [0, 1].map(() => startHost({ display: screen.display, exe: EXE, home }));
  const hosts = await Promise.all(both);
  try {
    const first = await Promise.race(hosts.map((h, i) => h.exited.then((end) => ({ i, end }))));
    assert.deepEqual(first.end, { code: 0, signal: null });
    const running = hosts[1 - first.i];
    await waitFor('its window', async () => (await hostWindows(screen.display)).length === 1);
    assert.equal(running.child.exitCode, null, 'the other one runs');
  } finally {
    for (const h of hosts) await h.stop();
  }
});

test('without a usable runtime folder the lock and socket go to a private folder, and a second start still hands over', async () => {
  const home = mkdtempSync(path.join(tmpdir(), 'tolvek-home-'));
  const notAFolder = path.join(home, 'runtime-file');
  writeFileSync(notAFolder, '');
  const open = mkdtempSync(path.join(tmpdir(), 'tolvek-open-'));
  chmodSync(open, 0o777);
  for (const runtime of [notAFolder, open, '']) {
    const env = { XDG_RUNTIME_DIR: runtime };
    // each start in a folder of its own: a lock put in the working folder would not be shared
    const first = await startHost({ display: screen.display, exe: EXE, home, env, cwd: mkdtempSync(path.join(tmpdir(), 'tolvek-cwd-')) });
    try {
      await waitFor('main window', async () => (await hostWindows(screen.display)).length === 1);
      const second = await startHost({ display: screen.display, exe: EXE, home, env, cwd: mkdtempSync(path.join(tmpdir(), 'tolvek-cwd-')) });
      assert.deepEqual(await second.exited, { code: 0, signal: null }, `runtime folder ${JSON.stringify(runtime)}`);
      assert.equal(first.child.exitCode, null);
      assert.equal(existsSync(path.join(open, 'app.tolvek.desktop-sim')), false, 'nothing in a folder others may enter');
      const uid = process.getuid();
      const own = statSync(path.join('/tmp', `app.tolvek.desktop-${uid}`));
      assert.equal(own.mode & 0o777, 0o700);
    } finally {
      await first.stop();
      await waitFor('window gone', async () => (await hostWindows(screen.display)).length === 0);
    }
  }
});
