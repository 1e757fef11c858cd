import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { render, screen } from '@testing-library/react';
import { App } from '@/app/App';

describe('index.html', () => {
  it('offers every mount point the client renders into', () => {
    const html = readFileSync(resolve(__dirname, '../../index.html'), 'utf8');
    const page = new DOMParser().parseFromString(html, 'text/html');
    for (const id of ['root', 'calls-root', 'modal-root', 'notification-root', 'swiper-root']) {
      expect(page.getElementById(id), id).not.toBeNull();
    }
  });
  it('renders the app: the sign-in while no token is held', async () => {
    render(<App />);
    expect(await screen.findAllByText('Войти')).not.toHaveLength(0);
  });
});
