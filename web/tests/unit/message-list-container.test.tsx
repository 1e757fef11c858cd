import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { QueryClientProvider, type QueryClient } from '@tanstack/react-query';
import { MemoryRouter, Route, Routes } from 'react-router';
import { axiosClient } from '@/shared/lib/axios-client';
import { MessageList } from '@/features/message';
import { messageStore } from '@/entities/message/model/store';
import { messageProxy } from '@/entities/message/lib/proxy';
import { appStore } from '@/entities/app';
import { chatStore } from '@/entities/chat/model/store';
import { chatService } from '@/entities/chat/lib/service';
import type { Message } from '@/entities/message/model/types';
import { mockIsIntersecting } from 'react-intersection-observer/test-utils';
import { messageGateway } from '@/entities/message/model/gateway';
import type { Chat } from '@/entities/chat/model/types';
import { chat, message, newClient, signIn } from './models/fixtures';

const frames = vi.hoisted(() => [] as { event: string; data: any }[]);
vi.mock('@/shared/hooks/use-web-socket', () => ({
  useWebSocket: () => ({ sendMessage: (event: string, data: unknown) => frames.push({ event, data }), onMessage() {} }),
}));

let qc: QueryClient;
let deletes: unknown[];
let server: Message[];
let chatRecord: Chat;
let lastPage: number;
let older: (() => void)[];
let asked: number[];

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
  frames.length = 0;
  chatStore.getState().chatSubscription.set(null);
  server = [message(12), message(11), message(10)];
  chatRecord = chat(1);
  lastPage = 1;
  document.body.innerHTML = '<div id="modal-root"></div>';
  Element.prototype.scrollIntoView = vi.fn();
  older = [];
  asked = [];
  vi.spyOn(axiosClient, 'get').mockImplementation((async (path: string, config?: { params?: { page?: number } }) => {
    if (path === '/api/v2/chats/1') return { status: 200, data: { data: chatRecord } };
    const page = config?.params?.page ?? 1;
    if (path === '/api/v2/chats/1/messages' && page > 1) {
      asked.push(page);
      // older pages answer when the test says so
      return new Promise((resolve) => older.push(() => resolve({ status: 200, data: { data: [message(10 - page)], meta: { current_page: page, last_page: 4 } } })));
    }
    if (path === '/api/v2/chats/1/messages') return { status: 200, data: { data: server, meta: { current_page: 1, last_page: lastPage } } };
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
    // the question is answered: nothing is left to ask again in the next chat opened
    expect(messageStore.getState().messagesForDelete.value ?? null).toBeNull();

    act(() => messageStore.getState().messagesForDelete.set([proxyOf(11)]));
    fireEvent.click(await screen.findByRole('button', { name: 'Удалить' }));
    await waitFor(() => expect(row(11)).toBeNull());
    expect(deletes).toEqual([{ fromAll: true, messageIds: [11] }]);
    expect(appStore.getState().photoAndVideoFromSwiper.value).toBeNull();
    expect(messageStore.getState().messagesForDelete.value ?? null).toBeNull();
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

describe('read marks', () => {
  const bottom = () => document.querySelector('[data-testid="messages-bottom"]')!;
  const line = () => document.querySelector('[data-first-unread-marker]')!;
  const reads = () => frames.filter((f) => f.event === 'MessageRead').map((f) => f.data.message_id);
  const listening = () => frames.filter((f) => f.event === 'ChatListenersUpdated').map((f) => f.data);
  // the query cache tells its observers on a later task: each step waits for it
  const settled = (step: () => void) =>
    act(async () => {
      step();
      await new Promise((r) => setTimeout(r, 0));
    });
  const see = (el: () => Element, visible: boolean) => settled(() => mockIsIntersecting(el(), visible));
  /** The server's answer to a mark: the chat's unread count, by socket. */
  const answer = (id: number, pending: number) =>
    settled(() => messageGateway({ event: 'MessageRead', data: { chat_id: 1, message_id: id, read_user_id: 1, extra_info: { chat_pending_messages_count: pending } } }, qc));
  async function openUnread() {
    server = [message(12, { is_read: false }), message(11), message(10)];
    chatRecord = chat(1, { pending_messages_count: 1 });
    const view = mount();
    await waitFor(() => expect(row(12)).not.toBeNull());
    await waitFor(() => expect(chatStore.getState().initialOpenChat.value).toBe(false));
    return view;
  }

  it.each([
    // the bottom is reported in view only after the hover and the server's answer (a slow machine)
    ['hover, the answer, then the bottom in view', ['hover', 'answer', 'bottom'] as const],
    ['the bottom in view, hover, then the answer', ['bottom', 'hover', 'answer'] as const],
    ['the first-unread line, a hover of the same message, the bottom, the answer', ['line', 'hover', 'bottom', 'answer'] as const],
    ['hover, the bottom, the answer, a second hover', ['hover', 'bottom', 'answer', 'hover'] as const],
    ['a hover of its "Непрочитанные" line, the bottom, the answer', ['hoverLine', 'bottom', 'answer'] as const],
  ])('an unread newest message is told once: %s', async (_name, steps) => {
    await openUnread();
    for (const step of steps) {
      if (step === 'hover') await settled(() => fireEvent.mouseEnter(row(12)!));
      if (step === 'hoverLine') await settled(() => fireEvent.mouseEnter(line()));
      if (step === 'line') await see(line, true);
      if (step === 'answer') await answer(12, 0);
      if (step === 'bottom') await see(bottom, true);
    }
    await waitFor(() => expect(listening().at(-1)).toEqual({ sub: 1 }));
    expect(reads()).toEqual([12]);
  });

  it('the newest message, read, is told on reaching the end, again after the end really left the view, and on opening the chat anew', async () => {
    const view = mount();
    await waitFor(() => expect(row(12)).not.toBeNull());
    await waitFor(() => expect(chatStore.getState().initialOpenChat.value).toBe(false));
    await see(bottom, true);
    expect(reads()).toEqual([12]);
    // an unread count that changes while the end stays in view tells nothing new
    await settled(() => chatService.editChat(qc, 1, (c) => ({ ...c, pending_messages_count: 2 })));
    await answer(12, 0);
    expect(reads()).toEqual([12]);
    await see(bottom, false);
    await see(bottom, true);
    expect(listening().slice(-2)).toEqual([{ unsub: 1 }, { sub: 1 }]);
    expect(reads()).toEqual([12, 12]);
    view.unmount();
    mount();
    await waitFor(() => expect(row(12)).not.toBeNull());
    await waitFor(() => expect(chatStore.getState().initialOpenChat.value).toBe(false));
    await see(bottom, true);
    expect(reads()).toEqual([12, 12, 12]);
  });
});

describe('older pages', () => {
  const sentinel = () => document.querySelector('[data-sentinel="older"]')!;
  const flush = () => act(async () => void (await new Promise((r) => setTimeout(r, 0))));

  it('a sentinel that reports again before the list has rendered its request asks nothing more; the next page follows the answer', async () => {
    lastPage = 4;
    mount();
    await waitFor(() => expect(row(12)).not.toBeNull());
    // a wheel step takes the sentinel out and back in before the cache tells the list of the request
    act(() => mockIsIntersecting(sentinel(), true));
    act(() => mockIsIntersecting(sentinel(), false));
    act(() => mockIsIntersecting(sentinel(), true));
    await flush();
    expect(asked).toEqual([2]);
    await act(async () => older.shift()!());
    await waitFor(() => expect(row(8)).not.toBeNull());
    act(() => mockIsIntersecting(sentinel(), true));
    await flush();
    expect(asked).toEqual([2, 3]);
  });

  it('a running page request marks the list, and the mark goes only with the page it brought', async () => {
    lastPage = 4;
    mount();
    await waitFor(() => expect(row(12)).not.toBeNull());
    const list = screen.getByTestId('messages-list');
    // what the list shows each time its mark changes: the mark, and whether the older page is drawn
    const seen: [boolean, boolean][] = [];
    const watch = new MutationObserver(() => seen.push([list.hasAttribute('data-fetching'), !!row(8)]));
    watch.observe(list, { attributes: true, attributeFilter: ['data-fetching'] });
    act(() => mockIsIntersecting(sentinel(), true));
    await flush();
    act(() => mockIsIntersecting(sentinel(), false));
    expect(seen).toEqual([[true, false]]);
    await act(async () => older.shift()!());
    await flush();
    watch.disconnect();
    expect(seen).toEqual([
      [true, false],
      [false, true],
    ]);
    expect(asked).toEqual([2]);
    // one that stays in view asks again once the page it asked for is drawn
    act(() => mockIsIntersecting(sentinel(), true));
    await flush();
    expect(asked).toEqual([2, 3]);
    await act(async () => older.shift()!());
    await flush();
    expect(row(7)).not.toBeNull();
    expect(asked).toEqual([2, 3, 4]);
  });
});
