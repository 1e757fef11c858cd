// The page's file chooser in the program's window: Qt's own dialog, in Russian, opening in the user's
// documents folder rather than the folder the program was started from; and the page's engine in Russian too.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { waitFor, connectPage, useDisplay, pressInPage, xdo, sleep } from './lib.mjs';

const TEST_EXE = process.env.TOLVEK_TEST_EXE ?? path.resolve(import.meta.dirname, '../../../build/host/tests/tolvek_test_host');
const screen = useDisplay();

test('the file chooser speaks Russian and opens in the documents folder, not the working one', async () => {
  const home = mkdtempSync(path.join(tmpdir(), 'tolvek-home-'));
  mkdirSync(path.join(home, 'Documents'));
  writeFileSync(path.join(home, 'Documents', 'in-documents.txt'), 'из документов');
  // started from a folder of its own that holds no such file
  const cwd = mkdtempSync(path.join(tmpdir(), 'tolvek-cwd-'));
  const host = await screen.startHost({ exe: TEST_EXE, home, cwd, env: { LANG: 'C.UTF-8', LC_ALL: 'C.UTF-8' } });
  try {
    const page = await connectPage(host, (t) => t.url.startsWith('tolvek://localhost/'));
    await waitFor('test page', () => page.evaluate(`document.readyState === 'complete'`));
    await page.evaluate(`(() => {
      const input = document.createElement('input');
      input.type = 'file';
      input.id = 'pick';
      input.style = 'position:fixed;left:10px;top:10px;width:240px;height:40px';
      input.onchange = () => (window.picked = [...input.files].map((f) => f.name));
      document.body.append(input);
    })()`);
    await pressInPage(page, '#pick');
    // Qt names its open dialog; with the translations it is Russian
    const dialog = await waitFor('the file dialog', async () => (await xdo(screen.display, ['search', '--onlyvisible', '--name', '^(Открыть|Open)$']))[0], 30000);
    const title = (await xdo(screen.display, ['getwindowname', dialog]))[0];
    assert.equal(title, 'Открыть');
    // a bare name is looked up in the folder the dialog stands in
    await xdo(screen.display, ['windowactivate', '--sync', dialog]);
    await sleep(300);
    await xdo(screen.display, ['type', '--delay', '30', 'in-documents.txt']);
    await xdo(screen.display, ['key', 'Return']);
    const picked = await waitFor('the picked file', () => page.evaluate('window.picked'), 20000);
    assert.deepEqual(picked, ['in-documents.txt']);
    page.close();
  } finally {
    await host.stop();
  }
});

test('on an English system the page\'s engine speaks Russian: its language and its dates', async () => {
  const host = await screen.startHost({ exe: TEST_EXE, env: { LANG: 'en_US.UTF-8', LC_ALL: 'en_US.UTF-8', LANGUAGE: 'en_US' } });
  try {
    const page = await connectPage(host, (t) => t.url.startsWith('tolvek://localhost/'));
    await waitFor('test page', () => page.evaluate(`document.readyState === 'complete'`));
    // a date field shows its parts in the engine's language: day, month, year in the Russian order
    const seen = await page.evaluate(`({
      language: navigator.language,
      locale: Intl.DateTimeFormat().resolvedOptions().locale,
      date: new Date(Date.UTC(2026, 4, 17, 12)).toLocaleDateString(undefined, { timeZone: 'UTC' }),
    })`);
    assert.deepEqual(seen, { language: 'ru', locale: 'ru', date: '17.05.2026' });
    page.close();
  } finally {
    await host.stop();
  }
});
