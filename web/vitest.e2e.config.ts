import { defineConfig } from 'vitest/config';

// End-to-end: the built client served by the development backend, driven in Debian's chromium.
export default defineConfig({
  test: {
    environment: 'node',
    include: ['tests/e2e/**/*.e2e.ts'],
    globalSetup: ['tests/e2e/global-setup.ts'],
    testTimeout: 60000,
    hookTimeout: 60000,
    // a person waits a few seconds for what she asked to show; one second is not that on a loaded machine
    expect: { poll: { timeout: 10000 } },
    fileParallelism: false,
    pool: 'forks',
  },
});
