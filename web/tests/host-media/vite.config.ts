import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';
import { fileURLToPath } from 'node:url';

// One script that the host's integration test runs inside the app's window (see entry.tsx).
export default defineConfig({
  plugins: [react()],
  resolve: {
    alias: [
      { find: '@', replacement: fileURLToPath(new URL('../../src', import.meta.url)) },
      // as in the app's build: moment/locale/ru and moment must be one file
      { find: /^moment$/, replacement: fileURLToPath(new URL('../../node_modules/moment/moment.js', import.meta.url)) },
    ],
  },
  define: { 'process.env.NODE_ENV': '"production"' },
  build: {
    target: 'chrome102',
    emptyOutDir: true,
    cssCodeSplit: false,
    // one plain script; the test runs it with a local `require`, which moment's locale module checks for
    rollupOptions: {
      input: fileURLToPath(new URL('./entry.tsx', import.meta.url)),
      output: { format: 'iife', entryFileNames: 'bundle.js', assetFileNames: 'bundle[extname]', codeSplitting: false },
    },
  },
});
