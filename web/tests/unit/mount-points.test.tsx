import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { render, waitFor } from '@testing-library/react';
import { createServer } from 'vite';
import { App } from '@/app/App';

describe('index.html', () => {
  // the pages get their mount points from the build, so they are read as the build serves them
  it.each(['index.html', 'kit.html'])('%s offers every mount point the client renders into, once', async (name) => {
    const web = resolve(__dirname, '../..');
    const server = await createServer({ root: web, configFile: resolve(web, 'vite.config.ts'), logLevel: 'silent', appType: 'custom', server: { middlewareMode: true, hmr: false, ws: false } });
    try {
      const html = await server.transformIndexHtml(`/${name}`, readFileSync(resolve(web, name), 'utf8'));
      const page = new DOMParser().parseFromString(html, 'text/html');
      for (const id of ['root', 'calls-root', 'modal-root', 'notification-root', 'swiper-root']) {
        expect(page.querySelectorAll(`#${id}`), id).toHaveLength(1);
      }
    } finally {
      await server.close();
    }
  });
  it('starts the sign-in while no token is held', async () => {
    sessionStorage.clear();
    render(<App />);
    await waitFor(() => expect(sessionStorage.getItem('sign_in_attempt')).toMatch(/"verifier":"[A-Za-z0-9]{128}"/));
  });
});
