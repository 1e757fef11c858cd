// Runs the real host under Xvfb (with a tray host when asked) and talks to its pages over
// Qt WebEngine's remote debugging protocol.
import { after, before } from 'node:test';
import { spawn, execFile } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import net from 'node:net';
import { promisify } from 'node:util';
import WebSocket from 'ws';

const exec = promisify(execFile);
export const EXE = process.env.TOLVEK_EXE ?? path.resolve(import.meta.dirname, '../../../build/host/tolvek');
export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

export async function waitFor(what, fn, timeoutMs = 60000, everyMs = 200) {
  const end = Date.now() + timeoutMs;
  let last;
  while (Date.now() < end) {
    try {
      const v = await fn();
      if (v) return v;
    } catch (e) {
      last = e;
    }
    await sleep(everyMs);
  }
  throw new Error(`timed out waiting for ${what}${last ? `: ${last.message}` : ''}`);
}

export async function freePort() {
  return new Promise((resolve) => {
    const s = net.createServer();
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });
}

/**
 * A private X display (and, on request, a system tray host on it). `wm` names the window manager: openbox by
 * default; icewm follows the close function of _MOTIF_WM_HINTS, which openbox ignores; false for none.
 */
export async function startDisplay({ tray = false, wm = 'openbox' } = {}) {
  const procs = [];
  // Waits for each to end: an X server still ending removes the socket file of the next one that took its number.
  const stop = async () => {
    for (const p of procs.reverse()) {
      if (p.exitCode !== null || p.signalCode !== null) continue;
      const ended = new Promise((resolve) => p.once('exit', resolve));
      p.kill('SIGTERM');
      const killer = setTimeout(() => p.kill('SIGKILL'), 5000);
      await ended;
      clearTimeout(killer);
    }
  };
  // a display that failed half-way must not keep its processes (and so the test run) alive
  try {
    // -noreset: the server otherwise resets when its last client leaves, and a probe (xprop) that leaves
    // before openbox has connected makes openbox's connection land in that reset and fail
    const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1600x1000x24', '-nolisten', 'tcp', '-noreset'], {
      stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
    });
    procs.push(xvfb);
    let xvfbSaid = '';
    xvfb.stderr.on('data', (d) => (xvfbSaid += d));
    const display = await new Promise((resolve, reject) => {
      let out = '';
      xvfb.stdio[3].on('data', (d) => {
        out += d;
        if (out.includes('\n')) resolve(':' + out.trim());
      });
      xvfb.on('exit', (c) => reject(new Error(`Xvfb exited ${c}: ${xvfbSaid.trim().split('\n').slice(-5).join(' | ')}`)));
    });
    const env = { ...process.env, DISPLAY: display };
    if (wm) {
      const name = wm === true ? 'openbox' : wm;
      const wmEnv = { ...env };
      if (name === 'icewm') {
        // its own settings: no task bar taking the screen's bottom, nothing started beside it
        wmEnv.ICEWM_PRIVCFG = mkdtempSync(path.join(tmpdir(), 'tolvek-icewm-'));
        writeFileSync(path.join(wmEnv.ICEWM_PRIVCFG, 'preferences'), 'ShowTaskBar=0\nTaskBarAutoHide=0\n');
      }
      const args = name === 'openbox' ? ['--sm-disable'] : [];
      // a window manager enforces size hints and turns close requests into WM_DELETE_WINDOW
      const wmProc = spawn(name, args, { env: wmEnv, stdio: ['ignore', 'pipe', 'pipe'] });
      procs.push(wmProc);
      // it writes its messages to standard output
      let said = '';
      wmProc.stdout.on('data', (d) => (said += d));
      wmProc.stderr.on('data', (d) => (said += d));
      let ended = null;
      wmProc.on('exit', (code, signal) => (ended = { code, signal }));
      // generous: on a loaded two-core machine the start can take a while
      try {
        await waitFor('window manager', async () => {
          if (ended) throw new Error(`${name} ended (${JSON.stringify(ended)})`);
          const { stdout } = await exec('xprop', ['-root', '_NET_SUPPORTING_WM_CHECK'], { env });
          return stdout.includes('window id');
        }, 60000);
      } catch (e) {
        // what the window manager said is the only clue to why it never took the display
        const x = xvfbSaid.trim().split('\n').slice(-5).join(' | ');
        throw new Error(`${e.message} on ${display}; ${name} said: ${said.trim() || '(nothing)'}; Xvfb ${xvfb.exitCode === null ? 'runs' : `exited ${xvfb.exitCode}`}${x ? `, said: ${x}` : ''}`);
      }
    }
    if (tray) {
      const t = spawn('trayer', ['--edge', 'top', '--align', 'right', '--widthtype', 'pixel', '--width', '200', '--heighttype', 'pixel', '--height', '40'], {
        env,
        stdio: 'ignore',
      });
      procs.push(t);
      await waitFor('tray host', async () => (await xdo(display, ['search', '--class', 'trayer'])).length > 0, 60000);
    }
    return { display, stop };
  } catch (e) {
    await stop();
    throw e;
  }
}

export async function xdo(display, args) {
  try {
    const { stdout } = await exec('xdotool', args, { env: { ...process.env, DISPLAY: display } });
    return stdout.trim().split('\n').filter(Boolean);
  } catch (e) {
    if (e.code === 1) return [];
    throw e;
  }
}

/** Starts the host with its own home folders so runs never share state unless asked. */
export async function startHost({ display, home, args = [], env = {}, exe = EXE, cwd } = {}) {
  home ??= mkdtempSync(path.join(tmpdir(), 'tolvek-home-'));
  const debugPort = await freePort();
  const child = spawn(exe, args, {
    env: {
      ...process.env,
      DISPLAY: display,
      HOME: home,
      XDG_CONFIG_HOME: path.join(home, '.config'),
      XDG_DATA_HOME: path.join(home, '.local/share'),
      XDG_CACHE_HOME: path.join(home, '.cache'),
      XDG_RUNTIME_DIR: home,
      QTWEBENGINE_DISABLE_SANDBOX: '1',
      QTWEBENGINE_CHROMIUM_FLAGS: '--disable-gpu --no-first-run --disable-background-networking',
      QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${debugPort}`,
      QT_QPA_PLATFORM: 'xcb',
      ...env,
    },
    stdio: ['ignore', 'pipe', 'pipe'],
    cwd,
  });
  const host = { child, home, debugPort, stdout: '', stderr: '' };
  child.stdout.on('data', (d) => (host.stdout += d));
  child.stderr.on('data', (d) => (host.stderr += d));
  host.exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
  host.stop = async () => {
    if (child.exitCode === null && child.signalCode === null) child.kill('SIGKILL');
    await host.exited;
  };
  return host;
}

export async function targets(host) {
  const res = await fetch(`http://127.0.0.1:${host.debugPort}/json/list`);
  return (await res.json()).filter((t) => t.type === 'page');
}

/** A page target whose URL satisfies the test, connected for Runtime.evaluate. */
export async function connectPage(host, match = () => true, timeoutMs = 60000) {
  const target = await waitFor('page target', async () => (await targets(host)).find(match), timeoutMs);
  const ws = new WebSocket(target.webSocketDebuggerUrl);
  await new Promise((resolve, reject) => {
    ws.once('open', resolve);
    ws.once('error', reject);
  });
  let id = 0;
  const pending = new Map();
  const conn = { onEvent: null };  // the protocol's events (after `X.enable`), for whoever asks
  ws.on('message', (data) => {
    const msg = JSON.parse(data.toString());
    if (msg.id && pending.has(msg.id)) {
      pending.get(msg.id)(msg);
      pending.delete(msg.id);
    } else if (!msg.id && conn.onEvent) {
      conn.onEvent(msg);
    }
  });
  // a page whose program has ended never answers: its pending calls fail instead of waiting forever
  let closed = false;
  ws.on('close', () => {
    closed = true;
    for (const done of pending.values()) done({ error: { message: 'the page went away' } });
    pending.clear();
  });
  const send = (method, params = {}) =>
    new Promise((resolve, reject) => {
      if (closed) return reject(new Error('the page went away'));
      const n = ++id;
      pending.set(n, (msg) => (msg.error ? reject(new Error(msg.error.message)) : resolve(msg.result)));
      ws.send(JSON.stringify({ id: n, method, params }));
    });
  return Object.assign(conn, {
    target,
    send,
    async evaluate(expression) {
      const r = await send('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true });
      if (r.exceptionDetails) throw new Error(r.exceptionDetails.exception?.description ?? r.exceptionDetails.text);
      return r.result.value;
    },
    close: () => ws.close(),
  });
}

/** Geometry of a top-level window found by its title. */
export async function windowGeometry(display, title) {
  const ids = await xdo(display, ['search', '--onlyvisible', '--name', `^${title}$`]);
  if (!ids.length) return null;
  const lines = await xdo(display, ['getwindowgeometry', '--shell', ids[0]]);
  const g = Object.fromEntries(lines.map((l) => l.split('=')));
  return { id: ids[0], x: +g.X, y: +g.Y, width: +g.WIDTH, height: +g.HEIGHT };
}

/**
 * Puts a session into the program's local storage and opens the chat list, as a signed-in user
 * would see it. Without it the client leaves for the sign-in page of a backend the test may not run.
 */
export async function openSignedIn(host, path = '/chats/all', tokens = { access_token: 'test-access', refresh_token: 'test-refresh' }) {
  const page = await connectPage(host);
  // a stored viewer lets the app show before any profile answer (no backend needs to run)
  const viewer = { id: 1, nickname: 'anna_smirnova', first_name: 'Анна', last_name: 'Смирнова' };
  const value = JSON.stringify(JSON.stringify({ tokens, viewer, session: { id: 'test-session' } }));
  await page.send('Page.enable');
  await page.send('Page.addScriptToEvaluateOnNewDocument', {
    source: `if (location.origin === 'tolvek://localhost' && !localStorage.getItem('viewer_storage')) localStorage.setItem('viewer_storage', ${value});`,
  });
  const navigated = await page.send('Page.navigate', { url: `tolvek://localhost${path}` });
  // where the page stood instead is the clue when it never gets there
  let at = '';
  try {
    await waitFor('the signed-in page', async () => (at = await page.evaluate('location.href')).startsWith(`tolvek://localhost${path}`));
  } catch (e) {
    throw new Error(`${e.message} (the page is at ${at || 'an unknown place'}; navigating said ${JSON.stringify(navigated)})`);
  } finally {
    page.close();
  }
}

/**
 * True once the engine has written local storage holding `marker` to disk, under the host's home. The engine
 * writes it a few seconds late, and a host killed before that starts the next time without it. A value with
 * any character beyond Latin-1 is stored as UTF-16, so both forms are looked for.
 */
export function localStorageOnDisk(home, marker) {
  const forms = [Buffer.from(marker, 'latin1'), Buffer.from(marker, 'utf16le')];
  const walk = (d) =>
    readdirSync(d).some((name) => {
      const p = path.join(d, name);
      if (statSync(p).isDirectory()) return walk(p);
      const bytes = readFileSync(p);
      return forms.some((f) => bytes.includes(f));
    });
  try {
    return walk(path.join(home, '.local/share/Tolvek'));
  } catch {
    return false;
  }
}

/** The port the embedded client of a local build talks to: the development backend's default. */
export const BACKEND_PORT = 8765;
const backendDir = path.resolve(import.meta.dirname, '../../../dev-backend');

/** True when nothing listens on the loopback port. */
export const portFree = (port) =>
  new Promise((resolve) => {
    const s = net.createServer();
    s.once('error', () => resolve(false));
    s.listen(port, '127.0.0.1', () => s.close(() => resolve(true)));
  });

function launchBackend(port, conferencePort, callFramePort, env) {
  const child = spawn(process.execPath, ['--import', 'tsx', 'src/main.ts'], {
    cwd: backendDir,
    env: {
      ...process.env, PORT: String(port), TEST_CONTROL: '1', CONFERENCE_PORT: conferencePort ? String(conferencePort) : 'off',
      CALL_FRAME_PORT: callFramePort ? String(callFramePort) : 'off', ...env,
    },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let log = '';
  const exited = new Promise((resolve) => child.on('exit', resolve));
  const ready = new Promise((resolve, reject) => {
    // with the conference stand-in and the call frame's address, ready once they listen too; a port taken
    // meanwhile is a retry
    const also = [[conferencePort, 'conference stand-in'], [callFramePort, 'call frame']].filter(([p]) => p);
    const check = () => {
      if (!log.includes('dev backend on')) return;
      const failed = also.find(([, name]) => log.includes(`${name} not started`));
      if (failed) {
        child.kill('SIGTERM');
        const e = new Error(`${failed[1]} not started:\n${log}`);
        e.portTaken = true;
        return reject(e);
      }
      if (also.every(([, name]) => log.includes(`${name} on `))) resolve();
    };
    child.stdout.on('data', (d) => {
      log += d;
      check();
    });
    child.stderr.on('data', (d) => {
      log += d;
      check();
    });
    child.on('exit', (code) => {
      const e = new Error(`development backend exited ${code}:\n${log}`);
      e.portTaken = log.includes('EADDRINUSE');
      reject(e);
    });
  });
  return ready.then(() => ({
    url: `http://localhost:${port}`,
    /** how many requests for `p` the backend has answered */
    served: (p) => log.split('\n').filter((l) => l.startsWith(`GET ${p} `)).length,
    async stop() {
      if (child.exitCode === null && child.signalCode === null) child.kill('SIGTERM');
      // it waits for its open connections to end; a test's end does not wait for them
      const killer = setTimeout(() => child.kill('SIGKILL'), 5000);
      await exited;
      clearTimeout(killer);
    },
  }));
}

/** The port of the conference stand-in that local builds of the client and the host point at. */
export const CONFERENCE_PORT = 8766;
/** Where a local build of the client in a browser finds the call room's frame. */
export const CALL_FRAME_PORT = 8767;

/**
 * The development backend on its fixed port, once no other suite on this machine holds that
 * port (they take turns; one that grabs it between our check and our start only makes us wait).
 * With `conferencePort` it also serves the conference stand-in there, and the call room's frame for
 * browsers on `callFramePort` (their ports waited for alike).
 */
export async function startDevBackend({ port = BACKEND_PORT, timeoutMs = 300000, conferencePort = null, callFramePort = conferencePort ? CALL_FRAME_PORT : null, env = {} } = {}) {
  const end = Date.now() + timeoutMs;
  const ports = [port, conferencePort, callFramePort].filter((p) => p);
  const free = async () => (await Promise.all(ports.map(portFree))).every(Boolean);
  for (;;) {
    await waitFor(`port ${ports.join(' and ')} free`, free, Math.max(1000, end - Date.now()), 500);
    try {
      return await launchBackend(port, conferencePort, callFramePort, env);
    } catch (e) {
      if (!e.portTaken || Date.now() > end) throw e;
    }
  }
}

/**
 * What a test file runs on: a display of its own (with a tray host when asked), made before its tests.
 * With `backend` the development backend starts first, with `host` one host on the display after
 * it (the values are their options). What the file starts later through `startBackend` and
 * `startHost` (which wait for the display, as hooks of one file may run side by side) is stopped
 * with them after its tests, the newest first.
 */
export function useDisplay({ tray = false, backend = false, host = false } = {}) {
  const running = [];
  const keep = (p) => (running.push(p), p);
  const backendOn = async (options) => (stage.backend = keep(await startDevBackend(options)));
  const hostOn = async (options) => keep(await startHost({ display: stage.display, ...options }));
  let made;
  const ready = new Promise((resolve, reject) => (made = { resolve, reject }));
  // a failed start is the hook's failure; the calls that wait on it fail with it
  ready.catch(() => {});
  const stage = {
    /** the display's name, such as ":5" */
    display: undefined,
    backend: undefined,
    host: undefined,
    startBackend: async (options = {}) => (await ready, backendOn(options)),
    startHost: async (options = {}) => (await ready, hostOn(options)),
  };
  before(async () => {
    try {
      if (backend) await backendOn(backend === true ? {} : backend);
      stage.display = keep(await startDisplay({ tray })).display;
      if (host) stage.host = await hostOn(host === true ? {} : host);
      made.resolve();
    } catch (e) {
      made.reject(e);
      throw e;
    }
  });
  after(async () => {
    // each is stopped even when one before it fails to
    const failed = [];
    for (const p of running.reverse()) await p.stop().catch((e) => failed.push(e));
    if (failed.length) throw failed[0];
  });
  return stage;
}

/**
 * Where a person could press the element that `selector` finds in `page` (a connectPage result): inside the
 * window without scrolling, sized, shown and the element under its own centre. Throws with the reason when
 * that does not happen within the time.
 */
export async function reachInPage(page, selector, timeoutMs = 10000) {
  let why = 'never looked';
  const found = await waitFor(`a pressable ${selector}`, async () => {
    const r = await page.evaluate(`(() => {
      const el = document.querySelector(${JSON.stringify(selector)});
      if (!el) return { why: 'not in the page' };
      const b = el.getBoundingClientRect();
      if (b.width < 1 || b.height < 1) return { why: 'no size' };
      for (let e = el; e; e = e.parentElement) {
        const s = getComputedStyle(e);
        if (s.display === 'none' || s.visibility === 'hidden' || Number(s.opacity) === 0) return { why: 'hidden' };
      }
      const x = b.left + b.width / 2, y = b.top + b.height / 2;
      if (x < 0 || y < 0 || x >= innerWidth || y >= innerHeight) return { why: 'centre ' + Math.round(x) + ',' + Math.round(y) + ' outside the ' + innerWidth + 'x' + innerHeight + ' window' };
      const hit = document.elementFromPoint(x, y);
      if (!hit || (hit !== el && !el.contains(hit))) return { why: 'covered by ' + (hit ? hit.tagName.toLowerCase() + '.' + String(hit.className).slice(0, 40) : 'nothing') };
      return { x, y };
    })()`);
    if (r.why) { why = r.why; return null; }
    return r;
  }, timeoutMs, 100).catch((e) => { throw new Error(`${e.message} (${why})`); });
  return found;
}

/** Presses the element with the pointer through the engine's input events, as a person would (never el.click()). */
export async function pressInPage(page, selector, { button = 'left', timeoutMs } = {}) {
  const { x, y } = await reachInPage(page, selector, timeoutMs);
  await page.send('Input.dispatchMouseEvent', { type: 'mouseMoved', x, y });
  await page.send('Input.dispatchMouseEvent', { type: 'mousePressed', x, y, button, clickCount: 1 });
  // a press that closes its own window (or tab) may end the page before it answers the release
  await page.send('Input.dispatchMouseEvent', { type: 'mouseReleased', x, y, button, clickCount: 1 }).catch((e) => {
    if (e.message !== 'the page went away') throw e;
  });
}
