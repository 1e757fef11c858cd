// Prints figures of the page-host bridge, never a verdict:
//  - a 15 MiB answer of the Http module: its time in the page, the host's memory before, at its
//    peak and after, and the latency of get_device_name calls asked while it runs;
//  - 500 get_device_name round trips one after another: p50 and p99, and the same for a call the
//    main thread answers itself (the trip without the worker's hop);
//  - the same 500 round trips in a bare Qt WebEngine window (../shared/tools/baseline), when its
//    source is there.
// The page's clock steps by 0.1 ms, so the percentiles come in those steps; the mean (the whole
// run over the calls) is the finer figure.
//   node bridge_bench.mjs            (after scripts/build; run inside scripts/lib.sh's private_net)
//   BENCH_TRIPS_ONLY=1 node bridge_bench.mjs   (the round trips only, for runs taken in turns)
import { createServer } from 'node:http';
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { startDisplay, startHost, connectPage, openSignedIn, waitFor, sleep } from './lib.mjs';

const BUILD = process.env.TOLVEK_BUILD_DIR ?? path.resolve(import.meta.dirname, '../../../build/host');
// the test host by default; BENCH_EXE=build/host/tolvek measures the real client's window, signed in
// and showing its chat list (without a backend, so the list stays empty)
const EXE = process.env.BENCH_EXE ?? process.env.TOLVEK_TEST_EXE ?? path.join(BUILD, 'tests/tolvek_test_host');
const REAL_CLIENT = path.basename(EXE) === 'tolvek';
const BASELINE_SRC = process.env.TOLVEK_BASELINE_SRC ?? path.resolve(import.meta.dirname, '../../../../shared/tools/baseline');
const SIZE = 15 * 1024 * 1024;
const CALLS = 500;

const kb = (pid) => {
  try {
    const status = readFileSync(`/proc/${pid}/status`, 'utf8');
    return Number(/VmRSS:\s+(\d+)/.exec(status)?.[1] ?? 0);
  } catch {
    return 0;
  }
};
const mb = (k) => `${(k / 1024).toFixed(0)} MB`;
const pct = (sorted, p) => sorted[Math.min(sorted.length - 1, Math.floor((sorted.length * p) / 100))];
const ms = (v) => `${v.toFixed(2)} ms`;

// the calls as the web client makes them (the test pages carry the same helper); given again with
// each measure, as the real client's page may have loaded anew since (its start leads to the sign-in)
const HOST_CALL = `window.hostCall ??= (message) => new Promise((resolve, reject) => {
  const ids = crypto.getRandomValues(new Uint32Array(2));
  const ok = '_' + ids[0], bad = '_' + ids[1];
  const done = () => { delete window[ok]; delete window[bad]; };
  window[ok] = (v) => { done(); resolve(v); };
  window[bad] = (e) => { done(); reject(new Error(e)); };
  window.__HOST_IPC__({ ...message, callback: ids[0], error: ids[1] });
});`;

/** The round trips as the page measures them: `call` is an expression giving a promise. */
const roundTrips = (call, n = CALLS) => `(async () => {
  for (let i = 0; i < 20; i++) await ${call};
  const t = [];
  const start = performance.now();
  for (let i = 0; i < ${n}; i++) { const s = performance.now(); await ${call}; t.push(performance.now() - s); }
  t.sort((a, b) => a - b);
  return { p50: t[Math.floor(t.length * 0.5)], p99: t[Math.min(t.length - 1, Math.floor(t.length * 0.99))], mean: (performance.now() - start) / ${n} };
})()`;
const tripsLine = (what, r) => `${what}: p50 ${ms(r.p50)}, p99 ${ms(r.p99)}, mean ${ms(r.mean)}`;

async function hostFigures(display) {
  const body = Buffer.alloc(SIZE, 0).map((_, i) => (i * 31) & 0xff);
  const server = createServer((req, res) => {
    res.writeHead(200, { 'content-type': 'application/octet-stream', 'content-length': body.length });
    res.end(body);
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  const origin = `http://127.0.0.1:${server.address().port}`;
  const host = await startHost({ display, exe: EXE, env: { TOLVEK_DEBUG_HTTP_ORIGINS: origin } });
  try {
    if (REAL_CLIENT) await openSignedIn(host);
    const page = await connectPage(host, (t) => t.url.startsWith('tolvek://localhost/'));
    await waitFor('bridge', () => page.evaluate(`typeof window.__HOST_IPC__ === 'function'`));
    await page.evaluate(`${HOST_CALL} true`);
    await waitFor('answers', () => page.evaluate(`${HOST_CALL} hostCall({ cmd: 'get_device_name' }).then(() => true)`));
    await sleep(1000);
    if (!process.env.BENCH_TRIPS_ONLY) await largeAnswer(page, host, origin);

    await tripFigures(page);
    page.close();
  } finally {
    await host.stop();
    server.close();
  }
}

async function largeAnswer(page, host, origin) {
    const pid = host.child.pid;
    const before = kb(pid);
    let peak = before;
    const sampler = setInterval(() => (peak = Math.max(peak, kb(pid))), 10);
    const r = await page.evaluate(`${HOST_CALL} (async () => {
      const readFile = (url) => new Promise((resolve, reject) => {
        const x = new XMLHttpRequest();
        x.open('GET', url);
        x.responseType = 'arraybuffer';
        x.onload = () => resolve(new Uint8Array(x.response));
        x.onerror = () => reject(new Error(url + ': unreadable'));
        x.send();
      });
      const bytesOf = async (v) => {
        // a large body: a file handed over at the local-file address
        if (v.encoding === 'file') return readFile(v.url);
        const d = v.data;
        if (typeof d !== 'string') return Uint8Array.from(d);
        const s = atob(d);
        const out = new Uint8Array(s.length);
        for (let i = 0; i < s.length; i++) out[i] = s.charCodeAt(i);
        return out;
      };
      const t0 = performance.now();
      let done = false;
      const big = hostCall({ cmd: 'host', __hostModule: 'Http', message: { cmd: 'httpRequest', options: { method: 'GET', url: '${origin}/big', responseType: 'binary' } } })
        .then(async (v) => { const b = await bytesOf(v); done = true; return { ms: performance.now() - t0, bytes: b.length, last: b[b.length - 1] }; });
      const waits = [];
      while (!done) {
        await new Promise((r) => setTimeout(r, 20));
        if (done) break;
        const s = performance.now();
        await hostCall({ cmd: 'get_device_name' });
        waits.push(performance.now() - s);
      }
      return { ...(await big), waits };
    })()`);
    clearInterval(sampler);
    await sleep(1500);
    const after = kb(pid);
    const waits = [...r.waits].sort((a, b) => a - b);
    console.log(`15 MiB Http answer: ${r.ms.toFixed(0)} ms in the page (${r.bytes} bytes, last ${r.last}); ` +
      `host memory ${mb(before)} before, ${mb(peak)} at its peak (+${mb(peak - before)}), ${mb(after)} after`);
    console.log(`get_device_name asked during it: ${waits.length} calls, ` +
      (waits.length ? `median ${ms(pct(waits, 50))}, slowest ${ms(waits.at(-1))}` : 'none'));
}

async function tripFigures(page) {
  console.log(tripsLine(`${CALLS} get_device_name round trips`, await page.evaluate(HOST_CALL + roundTrips(`hostCall({ cmd: 'get_device_name' })`))));
  // where the time goes: the same trip answered on the main thread, without the worker's hop
  console.log(tripsLine(`${CALLS} round trips answered on the main thread (no worker)`, await page.evaluate(HOST_CALL + roundTrips(`hostCall({ cmd: '__initialized' })`))));
}

async function baselineFigures(display) {
  if (!existsSync(path.join(BASELINE_SRC, 'main.cpp'))) return console.log('bare window: no baseline source, skipped');
  const out = path.join(BUILD, 'baseline');
  if (!existsSync(path.join(out, 'qhost'))) {
    mkdirSync(out, { recursive: true });
    execFileSync('cmake', ['-S', BASELINE_SRC, '-B', out, '-G', 'Ninja', '-DCMAKE_BUILD_TYPE=Release'], { stdio: 'ignore' });
    execFileSync('cmake', ['--build', out, '-j', process.env.JOBS ?? '2'], { stdio: 'ignore' });
  }
  const root = mkdtempSync(path.join(tmpdir(), 'tolvek-baseline-'));
  // the bare window's own round trip: a message posted over the channel, answered by runJavaScript
  writeFileSync(path.join(root, 'index.html'), `<!doctype html><meta charset="utf-8"><body>bare<script>
    function go() {
      (${roundTrips(`tolvek.send('echo', {})`)}).then((r) => console.log('DONE ' + JSON.stringify(r)));
    }
    if (window.tolvek && tolvek.ready) go(); else window.addEventListener('tolvek-bridge', go);
  </script>`);
  const home = mkdtempSync(path.join(tmpdir(), 'tolvek-baseline-home-'));
  const child = spawn(path.join(out, 'qhost'), ['--root', root, '--quit-on-done'], {
    env: { ...process.env, DISPLAY: display, HOME: home, XDG_RUNTIME_DIR: home, QTWEBENGINE_DISABLE_SANDBOX: '1',
      QTWEBENGINE_CHROMIUM_FLAGS: '--disable-gpu --no-first-run --disable-background-networking', QT_QPA_PLATFORM: 'xcb' },
    stdio: ['ignore', 'pipe', 'ignore'],
  });
  let text = '';
  child.stdout.on('data', (d) => (text += d));
  try {
    const line = await waitFor('bare window figures', () => /DONE (\{.*?\})/.exec(text)?.[1], 120000, 100);
    console.log(tripsLine(`bare Qt WebEngine window, ${CALLS} round trips`, JSON.parse(line)));
  } finally {
    child.kill('SIGKILL');
  }
}

const screen = await startDisplay();
try {
  await hostFigures(screen.display);
  await baselineFigures(screen.display);
} finally {
  await screen.stop();
}
