import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { QueryClientProvider, type QueryClient } from '@tanstack/react-query';
import { MemoryRouter, Route, Routes } from 'react-router';
import { axiosClient } from '@/shared/lib/axios-client';
import { MessageInput } from '@/features/message';
import { messageStore } from '@/entities/message/model/store';
import { messageProxy } from '@/entities/message/lib/proxy';
import { messageActions } from '@/entities/message/model/api';
import { failedSends } from '@/entities/message/lib/failed-sends';
import { messageKey } from '@/entities/message/lib/mock';
import { messageKeys } from '@/entities/message/lib/constants';
import type { Message } from '@/entities/message/model/types';
import { chat, items, message, newClient, paged, signIn, user } from './models/fixtures';

vi.mock('@/shared/hooks/use-web-socket', () => ({ useWebSocket: () => ({ sendMessage() {}, onMessage() {} }) }));

// The composer of chat 1 against a stubbed HTTP client that records every post in order.
let qc: QueryClient;
let posts: { path: string; body: any; params?: any; at: number }[];
let failText: (text: string) => boolean;
let failPath: (path: string) => boolean;

const proxy = (m: Message) => messageProxy({ message: m })!;

function mount() {
  return render(
    <QueryClientProvider client={qc}>
      <MemoryRouter initialEntries={['/chats/all/chat/1']}>
        <Routes>
          <Route path="/chats/all/chat/:chat_id" element={<MessageInput />} />
        </Routes>
      </MemoryRouter>
    </QueryClientProvider>,
  );
}
const field = () => screen.getByPlaceholderText('Написать сообщение...') as HTMLTextAreaElement;
const type = (text: string) => fireEvent.change(field(), { target: { value: text } });
const enter = () => fireEvent.keyDown(field(), { key: 'Enter' });

beforeEach(() => {
  // the rich text area measures its caret through ranges, which jsdom does not lay out
  Range.prototype.getBoundingClientRect ??= () => new DOMRect();
  Range.prototype.getClientRects ??= () => [] as unknown as DOMRectList;
  signIn();
  qc = newClient();
  posts = [];
  failText = () => false;
  failPath = () => false;
  document.body.innerHTML = '<div id="modal-root"></div>';
  vi.spyOn(axiosClient, 'get').mockImplementation((async (path: string) => {
    if (path === '/api/v2/chats/1') return { status: 200, data: { data: chat(1) } };
    throw new Error(`unexpected ${path}`);
  }) as any);
  let id = 500;
  vi.spyOn(axiosClient, 'post').mockImplementation((async (path: string, body: any, config?: { params?: unknown }) => {
    posts.push({ path, body, params: config?.params, at: Date.now() });
    if ((typeof body?.text === 'string' && failText(body.text)) || failPath(path)) throw new Error('down');
    return { status: 201, data: { data: message(++id, { text: body?.text ?? '', author: user(1) }) } };
  }) as any);
});
afterEach(() => {
  vi.restoreAllMocks();
  failedSends.clear();
  for (const key of ['forwardMessages', 'highlightedMessages', 'replyMessage', 'editMessage'] as const) act(() => messageStore.getState()[key].clear());
});

describe('the composer', () => {
  it('with a forward held: the text goes at once, the forward a second later; both are let go at once', async () => {
    const forwarded = [proxy(message(7, { author: user(5, { first_name: 'Анна', last_name: '' }) })), proxy(message(8))];
    act(() => {
      messageStore.getState().highlightedMessages.set(forwarded);
      messageStore.getState().forwardMessages.set({ fromChatName: 'Другой', toChatId: 1, messages: forwarded, redirect: true });
    });
    mount();
    await screen.findByText('2 сообщения');
    act(() => messageStore.getState().highlightedMessages.set([]));
    type('сначала это');
    const pressed = Date.now();
    enter();
    expect(messageStore.getState().forwardMessages.value).toBeNull();
    await waitFor(() => expect(posts.map((p) => p.path)).toEqual(['/api/v2/chats/1/messages']));
    expect(posts[0].body.text).toBe('сначала это');
    await waitFor(() => expect(posts).toHaveLength(2), { timeout: 2500 });
    expect(posts[1]).toMatchObject({ path: '/api/v2/chats/1/messages/forward', body: { forward_from_message_ids: [7, 8] } });
    expect(posts[1].at - pressed).toBeGreaterThanOrEqual(950);
    expect(screen.queryByTestId('composer-header')).toBeNull();
  });

  it('a forward not yet directed here shows no header and is not sent', async () => {
    act(() => messageStore.getState().forwardMessages.set({ fromChatName: 'Другой', toChatId: null, messages: [proxy(message(7))], redirect: false }));
    mount();
    await screen.findByPlaceholderText('Написать сообщение...');
    expect(screen.queryByTestId('composer-header')).toBeNull();
    type('просто текст');
    enter();
    await new Promise((r) => setTimeout(r, 1200));
    expect(posts.map((p) => p.path)).toEqual(['/api/v2/chats/1/messages']);
  });

  it('an answer carries the answered id and ends with the send; an edit changes the message and sends nothing new', async () => {
    const answered = proxy(message(9, { text: 'вопрос' }));
    act(() => messageStore.getState().replyMessage.set(answered));
    mount();
    await screen.findByText('вопрос');
    type('ответ');
    enter();
    await waitFor(() => expect(posts).toHaveLength(1));
    expect(posts[0].params).toEqual({ reply_to_message_id: 9 });
    expect(messageStore.getState().replyMessage.value).toBeNull();

    act(() => messageStore.getState().editMessage.set(proxy(message(10, { text: 'было', author: user(1) }))));
    await waitFor(() => expect(field().value).toBe('было'));
    expect(screen.getByText('Редактировать')).toBeTruthy();
    type('стало');
    enter();
    await waitFor(() => expect(posts).toHaveLength(2));
    expect(posts[1]).toMatchObject({ path: '/api/v2/chats/1/messages/10', body: { text: 'стало' } });
    expect(field().value).toBe('');
    expect(messageStore.getState().editMessage.value).toBeNull();
  });

  it('a failed middle piece keeps itself and every later piece, in order; sending again sends them in order', async () => {
    qc.setQueryData(messageKeys.messages(1), paged([[message(400, { text: 'раньше' })]]));
    mount();
    await screen.findByPlaceholderText('Написать сообщение...');
    failText = (t) => t.startsWith('б');
    const text = 'а'.repeat(4096) + 'б'.repeat(4096) + 'в'.repeat(1808);
    type(text);
    enter();
    await waitFor(() => expect(posts).toHaveLength(2));
    await new Promise((r) => setTimeout(r, 50));
    // the third piece waits: sent after a failed one it would arrive out of place
    expect(posts.map((p) => p.body.text[0])).toEqual(['а', 'б']);
    const shown = () => (items<Message>(qc, messageKeys.messages(1))?.[0] ?? []).map((m) => [m.text[0], m.text.length, !!m.sendingError]);
    // newest first: nothing of the text is missing, the two unsent pieces marked failed
    expect(shown()).toEqual([
      ['в', 1808, true],
      ['б', 4096, true],
      ['а', 4096, false],
      ['р', 6, false],
    ]);
    expect(failedSends.list(1).map((m) => m.text[0])).toEqual(['в', 'б']);

    // "Отправить снова" on either piece sends both, the earlier first, each once
    failText = () => false;
    const last = failedSends.list(1)[0];
    await act(() => messageActions.resend(qc, { chatId: 1, key: messageKey(last) }));
    expect(posts.map((p) => p.body.text[0])).toEqual(['а', 'б', 'б', 'в']);
    expect(posts.slice(2).map((p) => p.body.text.length)).toEqual([4096, 1808]);
    expect(shown()).toEqual([
      ['в', 1808, false],
      ['б', 4096, false],
      ['а', 4096, false],
      ['р', 6, false],
    ]);
    expect(posts.slice(2).map((p) => p.body.text).join('')).toBe(text.slice(4096));
    expect(failedSends.list(1)).toEqual([]);
  });

  it('a piece that fails again on resending stops the pieces after it', async () => {
    qc.setQueryData(messageKeys.messages(1), paged([[message(400, { text: 'раньше' })]]));
    mount();
    await screen.findByPlaceholderText('Написать сообщение...');
    failText = (t) => t.startsWith('а');
    type('а'.repeat(4096) + 'б'.repeat(4096) + 'в'.repeat(5));
    enter();
    await waitFor(() => expect(failedSends.list(1)).toHaveLength(3));
    await expect(messageActions.resend(qc, { chatId: 1, key: messageKey(failedSends.list(1)[1]) })).rejects.toThrow();
    expect(posts.map((p) => p.body.text[0])).toEqual(['а', 'а']);
    expect(failedSends.list(1).map((m) => m.text[0]).sort()).toEqual(['а', 'б', 'в']);
  });

  it('a failed edit keeps the text in the composer, still editing, and says so; an edit too long is not sent', async () => {
    const own = proxy(message(10, { text: 'было', author: user(1) }));
    qc.setQueryData(messageKeys.messages(1), paged([[message(10, { text: 'было', author: user(1) })]]));
    mount();
    await screen.findByPlaceholderText('Написать сообщение...');
    act(() => messageStore.getState().editMessage.set(own));
    await waitFor(() => expect(field().value).toBe('было'));
    failPath = (p) => p === '/api/v2/chats/1/messages/10';
    type('стало');
    enter();
    await screen.findByText('Не сохранено, попробуйте ещё раз');
    await waitFor(() => expect(field().value).toBe('стало'));
    expect(messageStore.getState().editMessage.value?.id).toBe(10);
    expect(screen.getByText('Редактировать')).toBeTruthy();
    // the bubble shows what the server holds
    expect(items<Message>(qc, messageKeys.messages(1))?.[0][0].text).toBe('было');

    // over one message's length: said at once, nothing sent
    const sent = posts.length;
    type('я'.repeat(4097));
    enter();
    await screen.findByText('Не больше 4096 символов в сообщении');
    expect(posts.length).toBe(sent);
    expect(field().value.length).toBe(4097);

    failPath = () => false;
    type('стало');
    enter();
    await waitFor(() => expect(messageStore.getState().editMessage.value).toBeNull());
    expect(posts.at(-1)).toMatchObject({ path: '/api/v2/chats/1/messages/10', body: { text: 'стало' } });
    expect(field().value).toBe('');
    await waitFor(() => expect(screen.queryByTestId('composer-header-error')).toBeNull());
  });

  it('a failed forward is said and held again in the composer, to be sent again', async () => {
    const forwarded = [proxy(message(7)), proxy(message(8))];
    act(() => messageStore.getState().forwardMessages.set({ fromChatName: 'Другой', toChatId: 1, messages: forwarded, redirect: true }));
    mount();
    await screen.findByText('2 сообщения');
    failPath = (p) => p.endsWith('/messages/forward');
    fireEvent.click(screen.getByTestId('send'));
    expect(messageStore.getState().forwardMessages.value).toBeNull();
    await screen.findByText('Не переслано, попробуйте ещё раз', undefined, { timeout: 3000 });
    expect(screen.getByText('2 сообщения')).toBeTruthy();
    expect(messageStore.getState().forwardMessages.value).toMatchObject({ toChatId: 1, redirect: true });

    failPath = () => false;
    fireEvent.click(await screen.findByTestId('send'));
    await waitFor(() => expect(posts.filter((p) => p.path.endsWith('/forward'))).toHaveLength(2), { timeout: 3000 });
    expect(posts.at(-1)!.body.forward_from_message_ids).toEqual([7, 8]);
    await waitFor(() => expect(screen.queryByTestId('composer-header')).toBeNull());
    expect(messageStore.getState().forwardMessages.value).toBeNull();
  });

  it('closing the header ends the answer and empties the text', async () => {
    act(() => messageStore.getState().replyMessage.set(proxy(message(9, { text: 'вопрос' }))));
    mount();
    await screen.findByText('вопрос');
    type('черновик');
    fireEvent.click(screen.getByLabelText('Закрыть'));
    expect(messageStore.getState().replyMessage.value).toBeNull();
    expect(field().value).toBe('');
  });
});
