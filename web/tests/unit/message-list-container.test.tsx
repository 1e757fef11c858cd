import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { QueryClientProvider, type QueryClient } from '@tanstack/react-query';
import { MemoryRouter, Route, Routes } from 'react-router';
import { axiosClient } from '@/shared/lib/axios-client';
import { MessageList } from '@/features/message';
import { messageStore } from '@/entities/message/model/store';
import { messageProxy } from '@/entities/message/lib/proxy';
import { appStore } from '@/entities/app';
import type { Message } from '@/entities/message/model/types';
import { chat, message, newClient, signIn } from './models/fixtures';

vi.mock('@/shared/hooks/use-web-socket', () => ({ useWebSocket: () => ({ sendMessage() {}, onMessage() {} }) }));

let qc: QueryClient;
let deletes: unknown[];
const server: Message[] = [message(12), message(11), message(10)];

function mount() {
  return render(
    <QueryClientProvider client={qc}>
      <MemoryRouter initialEntries={['/chats/all/chat/1']}>
        <Routes>
          <Route path="/chats/all/chat/:chat_id" element={<MessageList />} />
        </Routes>
      </MemoryRouter>
    </QueryClientProvider>,
  );
}
const row = (id: number) => document.querySelector<HTMLElement>(`[data-message-id="${id}"]`);
const proxyOf = (id: number) => messageProxy({ message: server.find((m) => m.id === id)! })!;

beforeEach(() => {
  signIn();
  qc = newClient();
  deletes = [];
  document.body.innerHTML = '<div id="modal-root"></div>';
  Element.prototype.scrollIntoView = vi.fn();
  vi.spyOn(axiosClient, 'get').mockImplementation((async (path: string) => {
    if (path === '/api/v2/chats/1') return { status: 200, data: { data: chat(1) } };
    if (path === '/api/v2/chats/1/messages') return { status: 200, data: { data: server, meta: { current_page: 1, last_page: 1 } } };
    throw new Error(`unexpected ${path}`);
  }) as any);
  vi.spyOn(axiosClient, 'delete').mockImplementation((async (_path: string, body: unknown) => {
    deletes.push(body);
    return { status: 200, data: { data: {} } };
  }) as any);
});
afterEach(() => {
  vi.restoreAllMocks();
  for (const key of ['messagesForDelete', 'highlightedMessages', 'forwardMessages', 'replyMessage', 'editMessage'] as const) messageStore.getState()[key].clear();
});

describe('deleting from the list', () => {
  it('asks first: "Отмена" keeps the message, "Удалить" removes it at once and empties the media viewer request', async () => {
    mount();
    await waitFor(() => expect(row(11)).not.toBeNull());
    appStore.getState().photoAndVideoFromSwiper.set({ type: 'img', startIndex: 0, items: [] } as never);

    act(() => messageStore.getState().messagesForDelete.set([proxyOf(11)]));
    await screen.findByText('Удалить сообщение');
    fireEvent.click(screen.getByRole('button', { name: 'Отмена' }));
    await waitFor(() => expect(screen.queryByText('Удалить сообщение')).toBeNull());
    expect(row(11)).not.toBeNull();
    expect(deletes).toEqual([]);

    act(() => messageStore.getState().messagesForDelete.set([proxyOf(11)]));
    fireEvent.click(await screen.findByRole('button', { name: 'Удалить' }));
    await waitFor(() => expect(row(11)).toBeNull());
    expect(deletes).toEqual([{ fromAll: true, messageIds: [11] }]);
    expect(appStore.getState().photoAndVideoFromSwiper.value).toBeNull();
  });
});

describe('selection', () => {
  it('a click on a row adds or removes it only while something is selected', async () => {
    mount();
    await waitFor(() => expect(row(11)).not.toBeNull());
    const selected = () => (messageStore.getState().highlightedMessages.value ?? []).map((m) => m.id);
    fireEvent.click(row(11)!);
    expect(selected()).toEqual([]);
    act(() => messageStore.getState().highlightedMessages.set([proxyOf(12)]));
    fireEvent.click(row(11)!);
    expect(selected()).toEqual([12, 11]);
    fireEvent.click(row(11)!);
    expect(selected()).toEqual([12]);
  });
});

describe('opening and closing the list', () => {
  it.each([
    ['directed to another chat', 2, false],
    ['directed to this chat', 1, true],
    ['not yet directed', null, true],
  ])('opening keeps a forward %s (%s): %s', async (_what, toChatId, kept) => {
    messageStore.getState().forwardMessages.set({ fromChatName: 'x', toChatId, messages: [], redirect: !!toChatId });
    mount();
    await waitFor(() => expect(row(11)).not.toBeNull());
    expect(!!messageStore.getState().forwardMessages.value).toBe(kept);
  });

  it('closing empties the selection, the answer, the edit and the jump', async () => {
    const view = mount();
    await waitFor(() => expect(row(11)).not.toBeNull());
    const s = messageStore.getState();
    act(() => {
      s.highlightedMessages.set([proxyOf(12)]);
      s.replyMessage.set(proxyOf(11));
      s.editMessage.set(proxyOf(10));
      s.initialPage.set(3);
      s.foundMessage.set(server[1]);
    });
    view.unmount();
    const after = messageStore.getState();
    expect([after.highlightedMessages.value, after.replyMessage.value, after.editMessage.value, after.initialPage.value, after.foundMessage.value]).toEqual([
      [],
      null,
      null,
      null,
      null,
    ]);
  });
});
