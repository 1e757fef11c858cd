// scripts/run as a newcomer meets it: a taken port, a second start with nothing changed, no display.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import net from 'node:net';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const run = path.join(root, 'scripts/run');

function headlessEnv(extra = {}) {
  const env = { ...process.env, ...extra };
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  return env;
}

/** Starts scripts/run in a process group of its own; `output()` is everything it printed so far. */
function start(env) {
  const child = spawn('bash', [run], { env, detached: true, stdio: ['ignore', 'pipe', 'pipe'] });
  let out = '';
  child.stdout.on('data', (d) => (out += d));
  child.stderr.on('data', (d) => (out += d));
  const exited = new Promise((resolve) => child.on('exit', (code) => resolve(code)));
  return { child, exited, output: () => out };
}

async function until(what, check, ms) {
  const end = Date.now() + ms;
  for (;;) {
    const v = await check();
    if (v) return v;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 200));
  }
}

const listen = () =>
  new Promise((resolve) => {
    const server = net.createServer((s) => s.on('error', () => {}).end('HTTP/1.1 200 OK\r\ncontent-length: 15\r\n\r\n{"status":"ok"}'));
    server.listen(0, '127.0.0.1', () => resolve(server));
  });

test('a port that another program holds stops the run at once, naming the port and what to do', async (t) => {
  const other = await listen();
  t.after(() => other.close());
  const { port } = other.address();
  for (const [name, env] of [
    ['backend', { PORT: String(port) }],
    ['conference', { PORT: String(port === 65000 ? 65001 : 65000), CONFERENCE_PORT: String(port) }],
    ['call frame', { PORT: String(port === 65000 ? 65001 : 65000), CONFERENCE_PORT: String(port === 65002 ? 65003 : 65002), CALL_FRAME_PORT: String(port) }],
  ]) {
    const r = start(headlessEnv(env));
    const code = await r.exited;
    assert.equal(code, 1, `${name}: ${r.output()}`);
    assert.match(r.output(), new RegExp(`port ${port} \\(.*\\) is already taken by`), name);
    assert.match(r.output(), /PORT=\d+ CONFERENCE_PORT=\d+ scripts\/run/, name);
    // said before any set-up or build
    assert.doesNotMatch(r.output(), /== web client/, name);
  }
});

test('ports that are not numbers are refused with a message', async () => {
  const r = start(headlessEnv({ PORT: 'abc' }));
  assert.equal(await r.exited, 2);
  assert.match(r.output(), /'abc' is not a port number/);
});

test('a second run with nothing changed skips both builds, and without a display serves the browser build', async (t) => {
  const r = start(headlessEnv());
  t.after(async () => {
    try { process.kill(-r.child.pid, 'SIGINT'); } catch { /* gone */ }
    await r.exited;
  });
  await until('the browser address', () => r.output().includes('Press Ctrl-C'), 120000);
  const out = r.output();
  assert.match(out, /web\/dist is up to date/);
  assert.match(out, /ninja: no work to do/);
  assert.match(out, /the desktop window cannot open/);
  assert.match(out, /http:\/\/localhost:8765\//);
  assert.match(out, /Анна Смирнова/);
  const page = await (await fetch('http://127.0.0.1:8765/')).text();
  assert.match(page, /<div id="root">/);
  const health = await (await fetch('http://127.0.0.1:8765/health')).json();
  assert.equal(health.service, 'tolvek-dev-backend');
  // the call room's frame, at the address of its own the browser build looks for
  const frame = await fetch('http://127.0.0.1:8767/call-frame.html');
  assert.equal(frame.status, 200);
  assert.match(await frame.text(), /script-src &#39;self&#39; https:\/\/meet\.tolvek\.ru https:\/\/localhost:8766/);
  // Ctrl-C ends the backend with the script
  process.kill(-r.child.pid, 'SIGINT');
  await r.exited;
  await until('the port to be free', () => fetch('http://127.0.0.1:8765/health').then(() => false, () => true), 10000);
});
