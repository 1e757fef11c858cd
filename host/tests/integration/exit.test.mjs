// The program ends in order while its worker threads are still busy: nothing of the ended
// application is touched afterwards, and the process leaves with the code it was asked for.
import { test, after, before } from 'node:test';
import assert from 'node:assert/strict';
import { availableParallelism } from 'node:os';
import path from 'node:path';
import { startDisplay, startHost, connectPage, waitFor } from './lib.mjs';

const EXE = process.env.TOLVEK_TEST_EXE ?? path.resolve(import.meta.dirname, '../../../build/host/tests/tolvek_test_host');

let display;
before(async () => {
  display = await startDisplay();
});
after(async () => {
  await display?.stop();
});

test('an orderly end with folder walks running and commands queued behind them', async () => {
  const host = await startHost({ display: display.display, exe: EXE });
  try {
    const page = await connectPage(host, (t) => t.url.startsWith('tolvek://localhost/'));
    await waitFor('page bridge', () => page.evaluate(`typeof hostCall === 'function' && typeof __HOST_IPC__ === 'function'`));
    // More walks of a big tree than the machine has cores, then work that needs the application
    // (a window to open) and a plain answer; none of them is awaited.
    const walks = availableParallelism() * 2;
    const started = await page.evaluate(`(() => {
      window.__settled = 0;
      const settle = () => { window.__settled++; };
      for (let i = 0; i < ${walks}; i++) hostCall({ cmd: 'get_folder_size', path: '/usr' }).then(settle, settle);
      for (let i = 0; i < 4; i++) hostCall({ cmd: 'open_window', url: 'tolvek://localhost/index.html', label: 'late-' + i }).then(settle, settle);
      hostCall({ cmd: 'get_device_name' }).then(settle, settle);
      hostCall({ cmd: 'host', __hostModule: 'Process', message: { cmd: 'exit', exitCode: 3 } });
      return true;
    })()`);
    assert.equal(started, true);
    page.close();
    const ended = await host.exited;
    assert.deepEqual(ended, { code: 3, signal: null }, host.stderr);
    assert.doesNotMatch(host.stderr, /AddressSanitizer|Segmentation|terminate called/);
  } finally {
    await host.stop();
  }
});
