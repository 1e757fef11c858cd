// The program ends in order while its worker threads are still busy: nothing of the ended
// application is touched afterwards, and the process leaves with the code it was asked for.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { availableParallelism } from 'node:os';
import path from 'node:path';
import { connectPage, waitFor, useDisplay } from './lib.mjs';

const EXE = process.env.TOLVEK_TEST_EXE ?? path.resolve(import.meta.dirname, '../../../build/host/tests/tolvek_test_host');

const screen = useDisplay();

test('folder walks hold up no other command, and the program ends in order while they run', async () => {
  const host = await screen.startHost({ exe: EXE });
  try {
    const page = await connectPage(host, (t) => t.url.startsWith('tolvek://localhost/'));
    await waitFor('page bridge', () => page.evaluate(`typeof hostCall === 'function' && typeof __HOST_IPC__ === 'function'`));
    // More walks of a big tree than the machine has cores, then a short command.
    const walks = availableParallelism() * 2;
    await page.evaluate(`(() => {
      window.__order = [];
      const note = (what) => () => window.__order.push(what);
      for (let i = 0; i < ${walks}; i++) hostCall({ cmd: 'get_folder_size', path: '/usr' }).then(note('walk'), note('walk'));
      hostCall({ cmd: 'get_device_name' }).then(note('name'), note('name'));
      return true;
    })()`);
    const order = await waitFor('the short command answered', () => page.evaluate(`window.__order.includes('name') && window.__order`));
    assert.equal(order[0], 'name', `answered after ${order.indexOf('name')} walks`);

    // With walks still running: work that needs the application (windows to open), then the end.
    await page.evaluate(`(() => {
      for (let i = 0; i < 4; i++) hostCall({ cmd: 'open_window', url: 'tolvek://localhost/index.html', label: 'late-' + i }).catch(() => {});
      for (let i = 0; i < ${walks}; i++) hostCall({ cmd: 'get_folder_size', path: '/usr' }).catch(() => {});
      hostCall({ cmd: 'host', __hostModule: 'Process', message: { cmd: 'exit', exitCode: 3 } });
      return true;
    })()`);
    page.close();
    const ended = await host.exited;
    assert.deepEqual(ended, { code: 3, signal: null }, host.stderr);
    assert.doesNotMatch(host.stderr, /AddressSanitizer|Segmentation|terminate called/);
  } finally {
    await host.stop();
  }
});
