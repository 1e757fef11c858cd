// The call room's frame: the only document that runs the conference server's script. It is served at an
// origin of its own, so that script reaches none of the application's storage, socket or page; the call
// page hands it the room's options and a few commands, and hears back the few events the room uses.
import { fetchExternalApi } from '@jitsi/react-sdk/lib/init';
import type { FromFrame, RoomOptions, Tagged, ToFrame } from '@/entities/call/lib/frame-messages';

type ExternalApi = { executeCommand(name: string, ...args: unknown[]): void; on(event: string, fn: () => void): void };
type ExternalApiClass = new (domain: string, options: Record<string, unknown>) => ExternalApi;

const COMMANDS: ReadonlySet<string> = new Set(['avatarUrl']);
// who embeds this frame, as the engine tells it (a page cannot pose as another origin here)
const parentOrigin = window.parent !== window ? location.ancestorOrigins?.[0] : undefined;

function toParent(message: FromFrame) {
  if (!parentOrigin || parentOrigin === 'null') return;
  const tagged: Tagged<FromFrame> = { ...message, tolvekCallFrame: 1 };
  window.parent.postMessage(tagged, parentOrigin);
}

let api: ExternalApi | null = null;
let opened = false;

function open(options: RoomOptions) {
  fetchExternalApi(options.domain)
    .then((JitsiMeetExternalAPI) => {
      api = new (JitsiMeetExternalAPI as unknown as ExternalApiClass)(options.domain, {
        roomName: options.roomName,
        configOverwrite: options.configOverwrite,
        interfaceConfigOverwrite: options.interfaceConfigOverwrite,
        userInfo: options.userInfo,
        parentNode: document.getElementById('room'),
      });
      api.on('readyToClose', () => toParent({ type: 'readyToClose' }));
      toParent({ type: 'apiReady' });
    })
    .catch((error: unknown) => {
      console.error(error instanceof Error ? error.message : error);
      toParent({ type: 'loadFailed' });
    });
}

const isOptions = (o: unknown): o is RoomOptions => {
  const v = o as RoomOptions | null;
  return !!v && typeof v.domain === 'string' && typeof v.roomName === 'string' && !!v.userInfo && typeof v.userInfo.displayName === 'string';
};

window.addEventListener('message', (e: MessageEvent) => {
  if (!parentOrigin || e.source !== window.parent || e.origin !== parentOrigin) return;
  const m = e.data as Tagged<ToFrame> | null;
  if (!m || m.tolvekCallFrame !== 1) return;
  if (m.type === 'open' && !opened && isOptions(m.options)) {
    opened = true;
    open(m.options);
  } else if (m.type === 'command' && api && COMMANDS.has(m.name) && Array.isArray(m.args)) {
    api.executeCommand(m.name, ...m.args);
  }
});

toParent({ type: 'ready' });
