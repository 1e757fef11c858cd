// The engine's processes below the host, and a call window in the conference room opened and closed
// from the main window's page, as the call benchmark and tests use them.
import { readdirSync, readFileSync } from 'node:fs';
import { connectPage, waitFor, CONFERENCE_PORT } from './lib.mjs';

export const CONFERENCE = `https://localhost:${CONFERENCE_PORT}`;
// the engine's own camera and microphone; certificates of localhost trusted, as in a development run
export const CALL_FLAGS = '--disable-gpu --no-first-run --disable-background-networking --use-fake-device-for-media-stream --allow-insecure-localhost';

const read = (file) => {
  try {
    return readFileSync(file, 'utf8');
  } catch {
    return '';
  }
};

/** The host and every process below it, each with its kind and its proportional set size in kB. */
export function processes(root) {
  const parent = new Map();
  for (const d of readdirSync('/proc')) {
    if (!/^\d+$/.test(d)) continue;
    const stat = read(`/proc/${d}/stat`);
    const rest = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    if (rest.length > 1) parent.set(Number(d), Number(rest[1]));
  }
  const tree = [root];
  for (let i = 0; i < tree.length; i++) for (const [pid, ppid] of parent) if (ppid === tree[i]) tree.push(pid);
  const procs = tree
    .map((pid) => {
      const argv = read(`/proc/${pid}/cmdline`).split('\0');
      const flag = (name) => argv.find((a) => a.startsWith(`--${name}=`))?.slice(name.length + 3);
      let kind = flag('type') ?? 'host';
      const sub = flag('utility-sub-type');
      if (sub) kind += `:${sub.split('.').at(-1)}`;
      if (flag('type') === 'renderer' && argv.includes('--extension-process')) kind += ':extension';
      const rollup = read(`/proc/${pid}/smaps_rollup`);
      const field = (name) => Number(new RegExp(`^${name}:\\s+(\\d+)`, 'm').exec(rollup)?.[1] ?? 0);
      return { pid, kind, own: field('Private_Clean') + field('Private_Dirty'), rss: field('Rss') };
    })
    .filter((p) => p.rss > 0);
  // the engine's zygote forks the renderers, which keep its command line
  const kinds = new Map(procs.map((p) => [p.pid, p.kind]));
  for (const p of procs) if (p.kind === 'zygote' && kinds.get(parent.get(p.pid)) === 'zygote') p.kind = 'renderer';
  return procs;
}

/** A bridge call of the main window's page, as the client's window hook makes it. */
export const windowCall = (page, message) =>
  page.evaluate(`new Promise((resolve, reject) => {
    const ids = crypto.getRandomValues(new Uint32Array(2));
    window['_' + ids[0]] = (v) => { delete window['_' + ids[0]]; delete window['_' + ids[1]]; resolve(v ?? null); };
    window['_' + ids[1]] = (e) => { delete window['_' + ids[0]]; delete window['_' + ids[1]]; reject(new Error(e)); };
    window.__HOST_IPC__({ cmd: 'host', __hostModule: 'Window', message: ${JSON.stringify(message)}, callback: ids[0], error: ids[1] });
  })`);
export const windowsOf = (page) => page.evaluate(`window.__HOST_METADATA__.__windows.map((w) => w.label ?? w)`);

/** True once the conference frame of this call page has its local tracks live. */
export async function roomHasMedia(page) {
  if (!page.contexts) {
    page.contexts = new Map();
    page.onEvent = (m) => {
      if (m.method === 'Runtime.executionContextCreated') page.contexts.set(m.params.context.id, m.params.context);
      else if (m.method === 'Runtime.executionContextDestroyed') page.contexts.delete(m.params.executionContextId);
      else if (m.method === 'Runtime.executionContextsCleared') page.contexts.clear();
    };
    await page.send('Runtime.enable');
  }
  const frames = [];
  const walk = (node) => (frames.push(node.frame), (node.childFrames ?? []).forEach(walk));
  walk((await page.send('Page.getFrameTree')).frameTree);
  const frame = frames.find((f) => f.url.startsWith(`${CONFERENCE}/`));
  const context = frame && [...page.contexts.values()].find((c) => c.auxData?.frameId === frame.id && c.auxData?.isDefault);
  if (!context) return false;
  const r = await page.send('Runtime.evaluate', {
    expression: `!!window.__conference?.localStream?.getTracks().some((t) => t.readyState === 'live')`,
    contextId: context.id,
    returnByValue: true,
  });
  return r.result?.value === true;
}

export const roomId = () => Array.from({ length: 30 }, () => 'abcdefghijklmnopqrstuvwxyz0123456789'[Math.floor(Math.random() * 36)]).join('');

/** Opens a call window in the room of a new call, as a group call does, and waits for its live media. */
export async function openCallRoom(host, main, round = 1) {
  const id = roomId();
  const meet = { roomId: id, chatId: 1, callId: 1000 + round, avatar: '', name: 'Звонок', initiatorId: 1, users_ids: [2], type: 'out' };
  await windowCall(main, { cmd: 'createWebview', options: { label: id, url: `/call/room/${encodeURIComponent(JSON.stringify(meet))}` } });
  const call = await connectPage(host, (t) => t.url.includes(id), 60000);
  try {
    await waitFor('the room with live media', () => roomHasMedia(call), 60000, 250);
  } finally {
    call.close();
  }
  return id;
}

/** Closes the call window `id` through the Window module and waits until the program no longer lists it. */
export async function closeCallWindow(main, id) {
  await windowCall(main, { cmd: 'manage', label: id, command: { type: 'close', payload: null } });
  await waitFor('the call window gone', async () => !(await windowsOf(main)).includes(id), 30000);
}
