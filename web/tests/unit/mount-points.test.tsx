import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { render, waitFor } from '@testing-library/react';
import { App } from '@/app/App';

describe('index.html', () => {
  it('offers every mount point the client renders into', () => {
    const html = readFileSync(resolve(__dirname, '../../index.html'), 'utf8');
    const page = new DOMParser().parseFromString(html, 'text/html');
    for (const id of ['root', 'calls-root', 'modal-root', 'notification-root', 'swiper-root']) {
      expect(page.getElementById(id), id).not.toBeNull();
    }
  });
  it('starts the sign-in while no token is held', async () => {
    sessionStorage.clear();
    render(<App />);
    await waitFor(() => expect(sessionStorage.getItem('sign_in_attempt')).toMatch(/"verifier":"[A-Za-z0-9]{128}"/));
  });
});
