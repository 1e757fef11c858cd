import '@testing-library/jest-dom/vitest';
import { loadMoment } from '@/shared/lib/helpers/date';
import { configure } from '@testing-library/react';

// what a test waits for (a dialog closing after its animation) may take more than a second on a loaded machine
configure({ asyncUtilTimeout: 5000 });

// jsdom lacks these; components only need them to exist.
class NoopObserver {
  observe() {}
  unobserve() {}
  disconnect() {}
  takeRecords() {
    return [];
  }
}
const g = globalThis as any;
g.ResizeObserver ??= NoopObserver;
g.IntersectionObserver ??= NoopObserver;
g.AudioContext ??= class {
  close() {
    return Promise.resolve();
  }
};

// jsdom's socket fails under the test runner, and unit tests must not reach a real backend:
// a socket that never connects. Tests that talk to a local server stub in a real one.
class InertWebSocket {
  static CONNECTING = 0;
  static OPEN = 1;
  static CLOSING = 2;
  static CLOSED = 3;
  readonly CONNECTING = 0;
  readonly OPEN = 1;
  readonly CLOSING = 2;
  readonly CLOSED = 3;
  readyState = 0;
  binaryType = 'blob';
  constructor(readonly url: string) {}
  addEventListener() {}
  removeEventListener() {}
  send() {}
  close() {
    this.readyState = 3;
  }
}
g.WebSocket = InertWebSocket;

// the app fetches the date library at start; units start with it there
await loadMoment();
