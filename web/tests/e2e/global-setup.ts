import { startBackend, type Backend } from './backend';

export const CONFERENCE_PORT = 8766;
/** Where the development build finds the call room's frame (another origin than the client's). */
export const CALL_FRAME_PORT = 8767;

let backend: Backend | undefined;

// One development backend for the whole run; tests reset its data through the test surface.
export async function setup({ provide }: { provide: (key: string, value: unknown) => void }) {
  // with the conference stand-in and the call frame's address on the ports the development build expects
  backend = await startBackend({ CONFERENCE_PORT: String(CONFERENCE_PORT), CALL_FRAME_PORT: String(CALL_FRAME_PORT) });
  provide('backendUrl', backend.url);
  process.env.TOLVEK_BACKEND_URL = backend.url;
}

export async function teardown() {
  await backend?.stop();
}

declare module 'vitest' {
  export interface ProvidedContext {
    backendUrl: string;
  }
}
