// A call window's engine processes go with it: once the last call window has closed, the program runs
// on the processes it had before the first one (no audio or camera service left for the rest of its life).
import { test, after, before } from 'node:test';
import assert from 'node:assert/strict';
import { startDisplay, startHost, connectPage, openSignedIn, waitFor, startDevBackend, CONFERENCE_PORT } from './lib.mjs';
import { CALL_FLAGS, processes, openCallRoom, closeCallWindow } from './engine_processes.mjs';

const BACKEND = 'http://localhost:8765';

let backend;
let display;
let host;
let main;
before(async () => {
  backend = await startDevBackend({ conferencePort: CONFERENCE_PORT });
  display = await startDisplay();
  const r = await fetch(`${BACKEND}/test/login`, { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify({ user: 1 }) });
  host = await startHost({ display: display.display, env: { QTWEBENGINE_CHROMIUM_FLAGS: CALL_FLAGS } });
  await openSignedIn(host, '/chats/all', await r.json());
  main = await connectPage(host, (t) => t.url.startsWith('tolvek://localhost/chats/all'));
  await waitFor('the chat list', () => main.evaluate(`!!document.querySelector('nav[aria-label="Навигация"]')`));
});
after(async () => {
  main?.close();
  await host?.stop();
  await display?.stop();
  await backend?.stop();
});

const kinds = () => processes(host.child.pid).map((p) => p.kind).sort();

test('after a call in the room, with camera and microphone, the program is left with the processes it had before', async () => {
  const start = kinds();
  for (let round = 1; round <= 2; round++) {
    const id = await openCallRoom(host, main, round);
    const open = kinds();
    assert.ok(open.some((k) => k.endsWith(':AudioService')), `the call has sound: ${open.join(', ')}`);
    await closeCallWindow(main, id);
    // the engine's services end after a few idle seconds of their own
    let now = [];
    await waitFor('the processes of before the call', () => JSON.stringify((now = kinds())) === JSON.stringify(start), 60000, 500).catch((e) => {
      throw new Error(`${e.message}: before ${start.join(', ')}; now ${now.join(', ')}`);
    });
  }
});
