import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';
import { fileURLToPath } from 'node:url';

// One script that the host's integration test runs inside the app's window (see entry.tsx).
export default defineConfig({
  plugins: [react()],
  resolve: { alias: [{ find: '@', replacement: fileURLToPath(new URL('../../src', import.meta.url)) }] },
  define: { 'process.env.NODE_ENV': '"production"' },
  build: {
    target: 'chrome102',
    emptyOutDir: true,
    lib: { entry: fileURLToPath(new URL('./entry.tsx', import.meta.url)), formats: ['iife'], name: 'TolvekMediaTest', fileName: () => 'bundle.js', cssFileName: 'bundle' },
  },
});
