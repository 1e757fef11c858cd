// Helpers for the tray, window and hand-over tests: the host's windows and tray icon as the X
// server sees them, and the page side of host events.
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { xdo, waitFor, sleep, startHost, connectPage } from './lib.mjs';

const exec = promisify(execFile);

async function geometryOf(display, id) {
  const lines = await xdo(display, ['getwindowgeometry', '--shell', id]);
  const g = Object.fromEntries(lines.map((l) => l.split('=')));
  return { id, x: +g.X, y: +g.Y, width: +g.WIDTH, height: +g.HEIGHT };
}

/** The host's windows (page windows, not the tray icon), visible ones only unless asked. */
export async function hostWindows(display, { visible = true } = {}) {
  const ids = await xdo(display, ['search', ...(visible ? ['--onlyvisible'] : []), '--classname', '^tolvek']);
  const out = [];
  for (const id of ids) {
    const g = await geometryOf(display, id).catch(() => null);
    if (g && g.width >= 300 && g.height >= 300) out.push(g);
  }
  return out;
}

export const mainWindow = async (display) => (await hostWindows(display))[0] ?? null;

/** The tray icon's window, embedded in the tray host. */
export async function trayIcon(display) {
  return waitFor('tray icon', async () => {
    for (const id of await xdo(display, ['search', '--classname', '^tolvek'])) {
      const g = await geometryOf(display, id).catch(() => null);
      if (g && g.width > 1 && g.width <= 64 && g.height <= 64 && g.y < 100) return g;
    }
    return null;
  });
}

export async function clickTray(display, button, repeat = 1) {
  const icon = await trayIcon(display);
  const at = [String(Math.floor(icon.width / 2)), String(Math.floor(icon.height / 2))];
  await xdo(display, ['mousemove', '--window', icon.id, ...at]);
  await xdo(display, ['click', ...(repeat > 1 ? ['--repeat', String(repeat), '--delay', '60'] : []), String(button)]);
}

/** Opens the tray menu with a right click and picks item `index` (0-based) with the keyboard. */
export async function pickTrayItem(display, index) {
  const menuShown = async () => {
    const ids = await xdo(display, ['search', '--onlyvisible', '--classname', '^tolvek']);
    for (const id of ids) {
      const g = await geometryOf(display, id).catch(() => null);
      if (g && g.height > 40 && g.height < 300 && g.width < 400) return true; // the popup menu
    }
    return false;
  };
  // a click can be lost while a busy machine is still embedding the icon: click again until the menu shows
  let lastClick = 0;
  await waitFor('tray menu', async () => {
    if (await menuShown()) return true;
    if (Date.now() - lastClick > 3000) {
      lastClick = Date.now();
      await clickTray(display, 3);
    }
    return false;
  });
  for (let i = 0; i <= index; i++) await xdo(display, ['key', 'Down']);
  await xdo(display, ['key', 'Return']);
}

export async function isMinimized(display, id) {
  const { stdout } = await exec('xprop', ['-id', id, 'WM_STATE', '_NET_WM_STATE'], { env: { ...process.env, DISPLAY: display } });
  return /Iconic/.test(stdout) || /_NET_WM_STATE_HIDDEN/.test(stdout);
}

export function closeWindow(display, id) {
  // through the window manager, as the title bar's close button does
  return exec('wmctrl', ['-i', '-c', id], { env: { ...process.env, DISPLAY: display } });
}

const hostCall = (message) => `window.hostCall(${JSON.stringify(message)})`;

/** Starts collecting the host events `name` in the page, into window.__heard[name]. */
export async function listenInPage(page, name) {
  await waitFor('page bridge', () => page.evaluate(`typeof window.hostCall === 'function' && typeof window.__HOST_IPC__ === 'function'`));
  return page.evaluate(`(async () => {
    window.__heard ??= {};
    window.__heard[${JSON.stringify(name)}] = [];
    const id = crypto.getRandomValues(new Uint32Array(1))[0];
    window['_' + id] = (e) => window.__heard[${JSON.stringify(name)}].push(e);
    await ${hostCall({ cmd: 'host', __hostModule: 'Event', message: { cmd: 'listen', event: name, windowLabel: null, handler: '__ID__' } }).replace('"__ID__"', 'id')};
    return true;
  })()`);
}

export const heard = (page, name) => page.evaluate(`(window.__heard?.[${JSON.stringify(name)}] ?? []).map((e) => ({ ...e }))`);

export const emitFromPage = (page, name) =>
  page.evaluate(hostCall({ cmd: 'host', __hostModule: 'Event', message: { cmd: 'emit', event: name } }));

export { sleep };

/** Starts the host and waits for its main window and its page to have loaded. */
export async function startWithPage(display, { exe, home } = {}) {
  const host = await startHost({ display, exe, home });
  const main = await waitFor('main window', () => mainWindow(display));
  const page = await connectPage(host, (t) => t.url.startsWith('tolvek://localhost/'));
  await waitFor('page loaded', () => page.evaluate(`document.readyState === 'complete'`));
  return { host, main, page };
}
