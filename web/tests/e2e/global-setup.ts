import { startBackend, type Backend } from './backend';

let backend: Backend | undefined;

// One development backend for the whole run; tests reset its data through the test surface.
export async function setup({ provide }: { provide: (key: string, value: unknown) => void }) {
  backend = await startBackend();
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
