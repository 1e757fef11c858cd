/// <reference types="vitest/config" />
import { defineConfig, type Plugin } from 'vite';
import react from '@vitejs/plugin-react';
import { contentPolicy } from './content-policy';
import { writeFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

const src = fileURLToPath(new URL('./src', import.meta.url));

// Both pages, the app's and the UI kit's, get the same mount points: the root and the app's portals (the
// call room's frame is no such page).
const MOUNT_POINTS = ['root', 'calls-root', 'modal-root', 'notification-root', 'swiper-root'];
const mountPoints = (): Plugin => ({
  name: 'tolvek-mount-points',
  transformIndexHtml: (_html, ctx) =>
    ctx.filename.endsWith('call-frame.html') ? [] : MOUNT_POINTS.map((id) => ({ tag: 'div', attrs: { id }, injectTo: 'body-prepend' as const })),
});

// With TOLVEK_BUNDLE_REPORT set to a file, the build writes there what each script holds, module by
// module (the size benchmark reads it).
const bundleReport = (file: string | undefined): Plugin => ({
  name: 'tolvek-bundle-report',
  generateBundle(_options, bundle) {
    if (!file) return;
    const chunks = Object.values(bundle).flatMap((c) =>
      c.type !== 'chunk'
        ? []
        : [{ file: c.fileName, entry: c.isEntry, imports: c.imports, dynamicImports: c.dynamicImports,
             modules: Object.fromEntries(Object.entries(c.modules).map(([id, m]) => [id, m.code ?? ''])) }],
    );
    writeFileSync(file, JSON.stringify(chunks));
  },
});

// The chats page and the animation engine come in files of their own, but nearly every start shows
// them: the page names them in its head, so the browser fetches and compiles them beside the main
// script instead of after it has run.
const FIRST_SCREEN = ['/src/pages/main/chats/index.tsx', '/src/shared/lib/motion/engine.ts'];
const firstScreenPreload = (): Plugin => ({
  name: 'tolvek-first-screen-preload',
  transformIndexHtml: {
    order: 'post',
    handler(_html, ctx) {
      if (!ctx.bundle || !ctx.filename.endsWith('index.html')) return [];
      const chunks = Object.values(ctx.bundle).filter(
        (c) => c.type === 'chunk' && !!c.facadeModuleId && FIRST_SCREEN.some((m) => c.facadeModuleId!.endsWith(m)),
      );
      return chunks.flatMap((c) => [
        { tag: 'link', attrs: { rel: 'modulepreload', crossorigin: '', href: `/${c.fileName}` }, injectTo: 'head' as const },
        ...[...((c as { viteMetadata?: { importedCss: Set<string> } }).viteMetadata?.importedCss ?? [])].map((css) => ({
          tag: 'link',
          attrs: { rel: 'stylesheet', crossorigin: '', href: `/${css}` },
          injectTo: 'head' as const,
        })),
      ]);
    },
  },
});

// File names follow the host's embedded web-file table.
export default defineConfig({
  base: '/',
  plugins: [react(), contentPolicy(), mountPoints(), firstScreenPreload(), bundleReport(process.env.TOLVEK_BUNDLE_REPORT)],
  resolve: {
    alias: [
      ...(process.env.VITEST ? [{ find: /^@\/shared\/lib\/motion$/, replacement: `${src}/shared/lib/motion/full.ts` }] : []),
      { find: '@', replacement: src },
      // moment/locale/ru imports "../moment": both must resolve to one file or the locale is lost.
      { find: /^moment$/, replacement: fileURLToPath(new URL('./node_modules/moment/moment.js', import.meta.url)) },
      // the router's package maps only its development build; the app ships the production one
      ...(process.env.VITEST
        ? []
        : [{ find: /^react-router$/, replacement: fileURLToPath(new URL('./node_modules/react-router/dist/production/index.mjs', import.meta.url)) }]),
    ],
  },
  build: {
    target: 'chrome102',
    outDir: 'dist',
    emptyOutDir: true,
    assetsDir: 'static',
    sourcemap: false,
    // the engine has module preloading; the polyfill would be a module both pages share
    modulePreload: { polyfill: false },
    rollupOptions: {
      input: {
        main: fileURLToPath(new URL('./index.html', import.meta.url)),
        // the call room's frame, served at an origin of its own; it shares no module with the app, so its
        // files are its own ("call-frame.*") and its origin serves nothing else
        'call-frame': fileURLToPath(new URL('./call-frame.html', import.meta.url)),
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
