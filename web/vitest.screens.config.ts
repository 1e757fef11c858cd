import { defineConfig } from 'vitest/config';

// The screenshot script: the same backend and browser as the end-to-end suite, no pass or fail.
export default defineConfig({
  test: {
    environment: 'node',
    include: ['tests/screens/**/*.e2e.ts'],
    globalSetup: ['tests/e2e/global-setup.ts'],
    testTimeout: 3600000,
    hookTimeout: 60000,
    fileParallelism: false,
    pool: 'forks',
  },
});
