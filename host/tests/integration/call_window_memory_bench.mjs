// Prints the memory of the desktop program's processes around call windows, never a verdict: before
// the first call window, with each one open (in the conference room, with the engine's fake camera and
// microphone) and after it closed, over a few rounds, so what the first call window leaves behind for
// good shows against the later ones. Each process is given by its kind (the host, the engine's zygotes,
// renderers and utility processes with their service) and its own memory (private pages: what it
// alone holds, untouched by other programs that map the same libraries).
//   node call_window_memory_bench.mjs   (after scripts/build; run inside scripts/lib.sh's private_net)
//   ROUNDS=4 SETTLE_MS=8000 HOLD_MS=4000 BENCH_EXE=path/to/tolvek ...
import { startDisplay, startHost, connectPage, openSignedIn, waitFor, sleep, startDevBackend, CONFERENCE_PORT } from './lib.mjs';
import { CALL_FLAGS, processes, openCallRoom, closeCallWindow } from './engine_processes.mjs';

const BACKEND = 'http://localhost:8765';
const ROUNDS = Number(process.env.ROUNDS ?? 4);
// after a close: longer than the engine's idle time-outs of its services and the host's clean-up
const SETTLE_MS = Number(process.env.SETTLE_MS ?? 14000);
const HOLD_MS = Number(process.env.HOLD_MS ?? 4000);

const mb = (kb) => (kb / 1024).toFixed(1);
const signed = (kb) => `${kb >= 0 ? '+' : ''}${mb(kb)}`;
/** What stays: the least of a few looks a second apart, past what the pages happen to be doing. */
async function settled() {
  let least = null;
  for (let i = 0; i < 3; i++) {
    if (i) await sleep(1000);
    const procs = processes(host.child.pid);
    if (!least || procs.reduce((s, p) => s + p.own, 0) < least.reduce((s, p) => s + p.own, 0)) least = procs;
  }
  return least;
}

function line(label, procs) {
  const total = procs.reduce((s, p) => s + p.own, 0);
  const byKind = procs.map((p) => `${p.kind} ${mb(p.own)}`).join(', ');
  console.log(`${label.padEnd(22)} ${String(procs.length).padStart(2)} processes, ${mb(total).padStart(6)} MB: ${byKind}`);
  return total;
}

const backend = await startDevBackend({ conferencePort: CONFERENCE_PORT });
const screen = await startDisplay();
let host;
try {
  const r = await fetch(`${BACKEND}/test/login`, { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify({ user: 1 }) });
  const anna = await r.json();
  host = await startHost({ display: screen.display, exe: process.env.BENCH_EXE, env: { QTWEBENGINE_CHROMIUM_FLAGS: CALL_FLAGS } });
  await openSignedIn(host, '/chats/all', anna);
  const main = await connectPage(host, (t) => t.url.startsWith('tolvek://localhost/chats/all'));
  await waitFor('the chat list', () => main.evaluate(`!!document.querySelector('nav[aria-label="Навигация"]')`));
  await sleep(SETTLE_MS);
  const pid = host.child.pid;
  const start = line('before any call window', await settled());
  let previous = start;
  for (let round = 1; round <= ROUNDS; round++) {
    const id = await openCallRoom(host, main, round);
    await sleep(HOLD_MS);
    const open = line(`call ${round} open`, processes(pid));
    await closeCallWindow(main, id);
    await sleep(SETTLE_MS);
    const after = line(`call ${round} closed`, await settled());
    console.log(`${''.padEnd(22)} open ${signed(open - previous)} MB; closed ${signed(after - previous)} MB against before this call, ${signed(after - start)} MB against the start`);
    previous = after;
  }
  main.close();
} finally {
  await host?.stop();
  await screen.stop();
  await backend.stop();
}
