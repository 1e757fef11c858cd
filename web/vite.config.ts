/// <reference types="vitest/config" />
import { defineConfig, type Plugin } from 'vite';
import react from '@vitejs/plugin-react';
import { fileURLToPath } from 'node:url';

const src = fileURLToPath(new URL('./src', import.meta.url));

// Both pages, the app's and the UI kit's, get the same mount points: the root and the app's portals.
const MOUNT_POINTS = ['root', 'calls-root', 'modal-root', 'notification-root', 'swiper-root'];
const mountPoints = (): Plugin => ({
  name: 'tolvek-mount-points',
  transformIndexHtml: () => MOUNT_POINTS.map((id) => ({ tag: 'div', attrs: { id }, injectTo: 'body-prepend' as const })),
});

// File names follow the host's embedded web-file table.
export default defineConfig({
  base: '/',
  plugins: [react(), mountPoints()],
  resolve: {
    alias: [
      { find: '@', replacement: src },
      // moment/locale/ru imports "../moment": both must resolve to one file or the locale is lost.
      { find: /^moment$/, replacement: fileURLToPath(new URL('./node_modules/moment/moment.js', import.meta.url)) },
    ],
  },
  build: {
    target: 'chrome102',
    outDir: 'dist',
    emptyOutDir: true,
    assetsDir: 'static',
    sourcemap: false,
    rollupOptions: {
      input: {
        main: fileURLToPath(new URL('./index.html', import.meta.url)),
        // a test page of the UI kit; left out of the embedded build
        ...(process.env.TOLVEK_KIT_PAGE ? { kit: fileURLToPath(new URL('./kit.html', import.meta.url)) } : {}),
      },
      output: {
        entryFileNames: 'static/js/[name].[hash].js',
        chunkFileNames: 'static/js/[name].[hash].chunk.js',
        assetFileNames: (info) => {
          const name = info.names?.[0] ?? info.name ?? '';
          return name.endsWith('.css') ? 'static/css/[name].[hash][extname]' : 'static/media/[name].[hash][extname]';
        },
      },
    },
  },
  server: { host: 'localhost', port: 5173 },
  test: {
    environment: 'jsdom',
    globals: true,
    setupFiles: ['./tests/unit/setup.ts'],
    include: ['src/**/*.test.{ts,tsx}', 'tests/unit/**/*.test.{ts,tsx}'],
    testTimeout: 20000,
    // so that unit tests can stand in for the sound library under the audio player
    server: { deps: { inline: ['react-use-audio-player'] } },
  },
});
