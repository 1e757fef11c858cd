// A start whose web view cannot be created ends with the fatal message and shows nothing.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { xdo, sleep, useDisplay } from './lib.mjs';

const screen = useDisplay();

test('a failed build writes the fatal message, fails and shows no window', async () => {
  const host = await screen.startHost({ env: { TOLVEK_SHELL_FAIL_WEBVIEW: '1' } });
  let seen = false;
  let done = false;
  const watching = (async () => {
    while (!done) {
      if ((await xdo(screen.display, ['search', '--onlyvisible', '--name', 'Tolvek'])).length) seen = true;
      await sleep(25);
    }
  })();
  const { code, signal } = await host.exited;
  done = true;
  await watching;
  assert.equal(signal, null);
  assert.notEqual(code, 0);
  assert.match(host.stderr, /running the application failed: the window `main` could not be created: the web view could not be created \(.+:\d+\) at .*main\.cpp:\d+:\d+/);
  assert.equal(host.stdout, '');
  assert.equal(seen, false, 'no window appeared');
});
