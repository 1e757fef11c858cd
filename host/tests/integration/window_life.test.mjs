// The main window lives as long as the program, and a window whose page died is not stuck.
import { test, after, before } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { startDisplay, startHost, connectPage, targets, waitFor, xdo } from './lib.mjs';
import { closeWindow } from './services_helpers.mjs';

const EXE = process.env.TOLVEK_TEST_EXE ?? path.resolve(import.meta.dirname, '../../../build/host/tests/tolvek_test_host');

let display;
let host;
before(async () => {
  display = await startDisplay();
  // the window `bare` gets its first page without the host's scripts, as the engine sometimes makes one
  host = await startHost({ display: display.display, exe: EXE, env: { TOLVEK_SHELL_PAGE_WITHOUT_SCRIPTS: 'bare' } });
});
after(async () => {
  await host?.stop();
  await display?.stop();
});

const call = (p, message) =>
  p.evaluate(`hostCall(${JSON.stringify(message)}).then((value) => ({ ok: true, value }), (e) => ({ ok: false, error: e.message }))`);
const mod = (p, module, message) => call(p, { cmd: 'host', __hostModule: module, message });
const visible = async (title) => (await xdo(display.display, ['search', '--onlyvisible', '--name', `^${title}$`])).length > 0;

/** The ready page of the window `label`. */
async function windowPage(label) {
  const ready = `document.readyState === 'complete' && typeof hostCall === 'function' && window.__HOST_METADATA__?.__currentWindow?.label === ${JSON.stringify(label)}`;
  return waitFor(`page of ${label}`, async () => {
    const pages = (await targets(host)).filter((t) => t.url.startsWith('tolvek://localhost/'));
    // a crashed page's target stays listed for a while and never answers: ask them all at once and take
    // the first that says yes, so a dead one never stands in the way of a slow live one
    return new Promise((resolve) => {
      let left = pages.length;
      const done = (p) => {
        clearTimeout(giveUp);
        resolve(p);
      };
      const giveUp = setTimeout(() => done(null), 20000);
      if (!left) done(null);
      for (const t of pages) {
        connectPage(host, (x) => x.id === t.id, 2000)
          .then(async (p) => {
            if (await p.evaluate(ready).catch(() => false)) return done(p);
            p.close();
          })
          .catch(() => {})
          .finally(() => --left === 0 && done(null));
      }
    });
  });
}

async function titled(p, label, title) {
  await mod(p, 'Window', { cmd: 'manage', label, command: { type: 'setTitle', payload: title } });
  await waitFor(`window ${title}`, () => visible(title));
}

test('main only hides, whether its page closes it or asks the Window module to', async () => {
  const main = await windowPage('main');
  await titled(main, 'main', 'main-window');
  const origin = await main.evaluate('performance.timeOrigin');
  for (const how of ['window.close()', 'Window.manage close']) {
    if (how === 'window.close()') await main.evaluate('window.close(), true');
    else assert.deepEqual(await mod(main, 'Window', { cmd: 'manage', label: 'main', command: { type: 'close' } }), { ok: true, value: null });
    await waitFor(`main hidden after ${how}`, async () => !(await visible('main-window')));
    assert.equal(host.child.exitCode, null, `the program runs on after ${how}`);
    assert.deepEqual(await mod(main, 'Window', { cmd: 'labels' }), { ok: true, value: ['main'] });
    assert.equal(await main.evaluate('performance.timeOrigin'), origin, 'the same page, never reloaded');
    await mod(main, 'Window', { cmd: 'manage', label: 'main', command: { type: 'show' } });
    await waitFor('main shown again', () => visible('main-window'));
  }
  main.close();
});

test('a killed renderer of main comes back; another window with a dead page still closes', async () => {
  const main = await windowPage('main');
  const before = await main.evaluate('performance.timeOrigin');
  main.send('Page.crash').catch(() => {});
  const back = await waitFor('main reloaded', async () => {
    const p = await windowPage('main');
    if ((await p.evaluate('performance.timeOrigin')) !== before) return p;
    p.close();
    return null;
  });
  assert.deepEqual(await call(back, { cmd: 'nope' }), { ok: false, error: 'command nope not found' }, 'the bridge answers again');

  assert.equal((await mod(back, 'Window', { cmd: 'createWebview', options: { label: 'room', url: '/index.html' } })).ok, true);
  const room = await windowPage('room');
  await titled(room, 'room', 'room-window');
  // the room's page decides on its close requests, then dies
  await room.evaluate(`hostCall({ cmd: 'host', __hostModule: 'Event', message: { cmd: 'listen', event: 'host://close-requested', windowLabel: 'room', handler: 1 } })`);
  room.send('Page.crash').catch(() => {});
  await waitFor('the room page ended', () => /the page of window room ended/.test(host.stderr));
  const [xid] = await xdo(display.display, ['search', '--name', '^room-window$']);
  await closeWindow(display.display, xid);
  await waitFor('room closed', async () => (await mod(back, 'Window', { cmd: 'labels' })).value?.join() === 'main');
  back.close();
});

test('a page that came up without its scripts is made anew, and a page moving on by itself never is', async () => {
  const remade = (label) => host.stderr.split(`the page of window ${label} came up without its scripts`).length - 1;
  const said = () => host.stderr.split('\n').filter((l) => l.includes('came up without its scripts')).join('\n');
  const main = await windowPage('main');
  assert.equal((await mod(main, 'Window', { cmd: 'createWebview', options: { label: 'bare', url: '/index.html' } })).ok, true);
  let bare = await windowPage('bare');
  assert.deepEqual(await call(bare, { cmd: 'nope' }), { ok: false, error: 'command nope not found' }, 'the new page has a bridge');
  // once, unless the engine also made the new page without them, as it may on a busy machine
  const first = remade('bare');
  assert.ok(first >= 1 && first <= 3, said());

  // navigations one after the other, none waited for, through another origin and back; a move to
  // another origin may end the debugging connection, so each one goes over a new one
  const { id } = bare.target;
  bare.close();
  const stops = ['/index.html?1', 'data:text/html,<p>elsewhere</p>', '/index.html?2', '/index.html?3', 'data:text/html,<p>again</p>', '/index.html?4'];
  for (const stop of stops) {
    const p = await connectPage(host, (t) => t.id === id, 10000);
    await p.send('Page.navigate', { url: stop.startsWith('/') ? `tolvek://localhost${stop}` : stop }).catch(() => {});
    p.close();
  }
  bare = await waitFor('the last stop', async () => {
    const p = await windowPage('bare');
    if ((await p.evaluate('location.search')) === '?4') return p;
    p.close();
    return null;
  });
  assert.deepEqual(await call(bare, { cmd: 'nope' }), { ok: false, error: 'command nope not found' });
  assert.equal(remade('bare'), first, `a page with its scripts is never made anew:\n${said()}`);

  bare.close();
  assert.deepEqual(await mod(main, 'Window', { cmd: 'manage', label: 'bare', command: { type: 'close' } }), { ok: true, value: null });
  await waitFor('bare closed', async () => !(await mod(main, 'Window', { cmd: 'labels' })).value?.includes('bare'));
  main.close();
});
