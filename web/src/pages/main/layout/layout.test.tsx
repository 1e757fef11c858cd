import { render, screen } from '@testing-library/react';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { MemoryRouter, Route, Routes } from 'react-router';
import { audioStore } from '@/shared/ui';
import { MainLayout } from '.';

vi.mock('@/features/app/navbar', () => ({ Navbar: () => <nav /> }));

function renderAt(path: string) {
  const qc = new QueryClient();
  render(
    <QueryClientProvider client={qc}>
      <MemoryRouter initialEntries={[path]}>
        <Routes>
          <Route path="/*" element={<MainLayout />}>
            <Route path="*" element={<div />} />
          </Route>
        </Routes>
      </MemoryRouter>
    </QueryClientProvider>,
  );
  return screen.getByTestId('main-layout').style.height;
}

const track = (src: string) => ({ id: '/storage/a.mp3', apiUrl: '/storage/a.mp3', src, name: 'a.mp3', authorName: 'a', description: '' });

describe('the main layout leaves room for the window player bar', () => {
  afterEach(() => audioStore.getState().currentlyPlaying.clear());

  it.each([
    ['a track plays on the contacts page', '/contacts/personal', 'blob:a', 'calc(100vh - 60px)'],
    ['a track plays on the chat list', '/chats/all', 'blob:a', 'calc(100vh - 60px)'],
    ['a chat is open: its own bar sits in the chat', '/chats/all/chat/12', 'blob:a', ''],
    ['a track without a playable address shows no bar', '/contacts/personal', '', ''],
    ['nothing plays', '/contacts/personal', null, ''],
  ])('%s', (_n, path, src, height) => {
    if (src !== null) audioStore.getState().currentlyPlaying.set(track(src));
    expect(renderAt(path)).toBe(height);
  });
});
