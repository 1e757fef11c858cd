import '@testing-library/jest-dom/vitest';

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
