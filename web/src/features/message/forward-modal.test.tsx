import { act, fireEvent, render, renderHook } from '@testing-library/react';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { MemoryRouter } from 'react-router';
import { messageStore, type MessageProxy } from '@/entities/message';
import { axios } from '@/shared/lib/axios-client';
import Modal from '@/shared/ui/modal';
import { ForwardMessagesModal } from '.';

const forward = (redirect: boolean) => ({
  fromChatName: 'Архив',
  toChatId: redirect ? 5 : null,
  messages: [{ id: 1 } as MessageProxy],
  redirect,
  filesIds: redirect ? [7] : undefined,
});

beforeEach(() => {
  const root = document.createElement('div');
  root.id = 'modal-root';
  document.body.appendChild(root);
  vi.spyOn(axios, 'get').mockImplementation(() => new Promise(() => undefined));
});
afterEach(() => {
  document.getElementById('modal-root')?.remove();
  vi.restoreAllMocks();
  messageStore.getState().forwardMessages.clear();
});

describe('closing the forward picker before a chat is picked', () => {
  // a forward from the menu, and one from the media viewer, which comes marked for redirecting already
  it.each([[false], [true]])('with Escape leaves no forward behind (redirect %s)', (redirect) => {
    messageStore.getState().forwardMessages.set(forward(redirect));
    messageStore.getState().openForwardMessageModal.set(true);
    const modal = renderHook(() => Modal.use());
    act(() => modal.result.current.open());
    const qc = new QueryClient({ defaultOptions: { queries: { retry: false } } });
    const view = () => (
      <QueryClientProvider client={qc}>
        <MemoryRouter initialEntries={['/chats/all/chat/3']}>
          <ForwardMessagesModal modal={modal.result.current} />
        </MemoryRouter>
      </QueryClientProvider>
    );
    const { rerender } = render(view());
    expect(document.querySelector('[data-testid="forward-picker"]')).not.toBeNull();
    act(() => void fireEvent.keyDown(window, { key: 'Escape' }));
    rerender(view());
    expect(messageStore.getState().forwardMessages.value ?? null).toBeNull();
    expect(messageStore.getState().openForwardMessageModal.value).toBe(false);
  });
});
