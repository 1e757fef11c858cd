// Prints how long the real executable takes from its start to a loaded page with the web client
// rendered, over a few runs (cold first, then with a warm profile). A figure, never a test.
//   node startup_time.mjs [runs]
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { startDisplay, startHost, connectPage, waitFor } from './lib.mjs';

const runs = Number(process.argv[2] ?? 3);
const display = await startDisplay();
const home = mkdtempSync(path.join(tmpdir(), 'tolvek-startup-'));
const figures = [];
try {
  for (let i = 0; i < runs; i++) {
    const started = performance.now();
    const host = await startHost({ display: display.display, home });
    const page = await connectPage(host, (t) => t.url.startsWith('tolvek://localhost/'), 120000);
    await waitFor('rendered page', () =>
      page.evaluate(`document.readyState === 'complete' && document.querySelector('#root')?.childElementCount > 0`), 120000, 20);
    const ms = performance.now() - started;
    const timing = await page.evaluate(`JSON.stringify(performance.getEntriesByType('navigation')[0]?.toJSON() ?? {})`);
    const nav = JSON.parse(timing);
    figures.push(ms);
    console.log(`run ${i + 1}${i === 0 ? ' (new profile)' : ''}: ${ms.toFixed(0)} ms to a rendered page` +
      (nav.loadEventEnd ? ` (page load ${nav.loadEventEnd.toFixed(0)} ms after navigation start)` : ''));
    page.close();
    await host.stop();
  }
} finally {
  await display.stop();
}
const sorted = [...figures].sort((a, b) => a - b);
console.log(`start-up to rendered page: median ${sorted[Math.floor(sorted.length / 2)].toFixed(0)} ms over ${runs} runs`);
