import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { MemoryRouter, Route, Routes } from 'react-router';
import { messageStore } from '@/entities/message';
import { axiosClient } from '@/shared/lib/axios-client';
import { SearchMessages } from '.';

// A result whose text throws when the panel reads it stands for any fault inside the panel.
const broken = {
  id: 5,
  chat_id: 1,
  type: 'text',
  get text(): string {
    throw new Error('a record the panel cannot read');
  },
  created_at: '2026-12-16T10:00:00Z',
  author: { id: 9 },
  users_have_read: [],
};

afterEach(() => {
  vi.restoreAllMocks();
  act(() => messageStore.getState().visibleSearchMessages.clear());
});

describe('a fault in the search panel', () => {
  it('stays in the panel: the chat beside it and its draft live on, and the panel can be closed', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    vi.spyOn(axiosClient, 'get').mockImplementation((async () => ({
      status: 200,
      data: { data: [broken], meta: { current_page: 1, last_page: 1 } },
    })) as never);
    act(() => messageStore.getState().visibleSearchMessages.set(true));
    const qc = new QueryClient({ defaultOptions: { queries: { retry: false } } });
    render(
      <QueryClientProvider client={qc}>
        <MemoryRouter initialEntries={['/chats/all/chat/1']}>
          <Routes>
            <Route
              path="/chats/all/chat/:chat_id"
              element={
                <>
                  <textarea aria-label="Черновик" defaultValue="пн-пт в 10" />
                  <SearchMessages />
                </>
              }
            />
          </Routes>
        </MemoryRouter>
      </QueryClientProvider>,
    );
    await screen.findByText('Не удалось показать результаты поиска.');
    expect((screen.getByLabelText('Черновик') as HTMLTextAreaElement).value).toBe('пн-пт в 10');
    fireEvent.click(screen.getByLabelText('Закрыть поиск'));
    await waitFor(() => expect(messageStore.getState().visibleSearchMessages.value).toBe(false));
  });
});
