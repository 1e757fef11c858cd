import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { QueryClient } from '@tanstack/react-query';
import { axiosClient } from '@/shared/lib/axios-client';
import { messageActions } from '@/entities/message/model/api';
import { failedSends, keepFailedSends, messageApi, messageKey } from '@/entities/message';
import { chatApi } from '@/entities/chat';
import { renderHook } from '@testing-library/react';
import { QueryClientProvider } from '@tanstack/react-query';
import { createElement, type ReactNode } from 'react';
import { chatActions } from '@/entities/chat/model/api';
import { typingChanged } from '@/entities/message/lib/typing';
import type { Chat } from '@/entities/chat/model/types';
import type { Message } from '@/entities/message/model/types';
import { chat, ids, items, message, newClient, paged, signIn, single, user, VIEWER_ID } from './fixtures';

const sent = vi.hoisted(() => [] as [string, unknown][]);
vi.mock('@/shared/hooks/use-web-socket', () => ({
  useWebSocket: () => ({ sendMessage: (event: string, data: unknown) => sent.push([event, data]), onMessage() {} }),
}));

type Deferred = { path: string; body: unknown; resolve: (v: unknown) => void; reject: (e: unknown) => void };
let calls: Deferred[];
let qc: QueryClient;

function deferAll(method: 'post' | 'patch' | 'delete') {
  vi.spyOn(axiosClient, method).mockImplementation(((path: string, body?: unknown) =>
    new Promise((resolve, reject) => calls.push({ path, body, resolve, reject }))) as any);
}
const ok = (data: unknown) => ({ status: 200, data: { data } });
const fail = () => Object.assign(new Error('Request failed with status code 500'), { response: { status: 500 } });
const flush = () => new Promise((r) => setTimeout(r, 0));
const shown = () => items<Message>(qc, ['get-messages', 1])!;

beforeEach(() => {
  signIn();
  failedSends.clear();
  calls = [];
  sent.length = 0;
  qc = newClient();
  for (const m of ['post', 'patch', 'delete'] as const) deferAll(m);
  qc.setQueryData(['get-viewer'], single({ user: user(VIEWER_ID, { first_name: 'Я' }), session: { id: 's' }, companies: [] }));
  qc.setQueryData(['get-messages', 1], paged([[message(12), message(11)], [message(10)]]));
  qc.setQueryData(['get-chats', 'all'], paged([[chat(5), chat(6)], [chat(1)]]));
  qc.setQueryData(['get-chats', 'personal'], paged([[chat(6), chat(1)]]));
});
afterEach(() => vi.restoreAllMocks());

describe('sending a text', () => {
  it('shows the placeholder and moves the chat to the front of every list before the answer', async () => {
    const done = messageActions.sendText(qc, { text: 'привет', chatId: 1 });
    const head = shown()[0][0];
    expect(head).toMatchObject({ text: 'привет', isMock: true, sending: true, author: { id: VIEWER_ID } });
    expect(ids(items<Chat>(qc, ['get-chats', 'all']))).toEqual([[1, 5, 6], []]);
    expect(ids(items<Chat>(qc, ['get-chats', 'personal']))).toEqual([[1, 6]]);
    expect(calls[0].path).toBe('/api/v2/chats/1/messages');
    expect(calls[0].body).toMatchObject({ text: 'привет', message_type: 'text' });
    expect((calls[0].body as { log_id: string }).log_id).toMatch(/^[A-Za-z0-9]{10}$/);
    calls[0].resolve(ok(message(13, { users_have_read: [4], text: 'привет' })));
    await done;
    expect(shown()[0][0]).toMatchObject({ id: 13, isMock: false, sending: false, sendingError: false, users_have_read: [4] });
  });

  it('two texts in flight answered in reverse order confirm their own placeholders', async () => {
    const first = messageActions.sendText(qc, { text: 'one', chatId: 1 });
    const second = messageActions.sendText(qc, { text: 'two', chatId: 1 });
    calls[1].resolve(ok(message(21, { text: 'two' })));
    await second;
    expect(shown()[0].slice(0, 2).map((m) => [m.text, m.id, !!m.sending])).toEqual([
      ['two', 21, false],
      ['one', shown()[0][1].id, true],
    ]);
    calls[0].resolve(ok(message(20, { text: 'one' })));
    await first;
    expect(shown()[0].slice(0, 2).map((m) => [m.text, m.id])).toEqual([
      ['two', 21],
      ['one', 20],
    ]);
  });

  it('a text answered while a forward of a text is in flight leaves the forward placeholder alone', async () => {
    const fwd = messageActions.forward(qc, { messages: [message(3, { chat_id: 2, text: 'fwd' })], chatId: 1 });
    const text = messageActions.sendText(qc, { text: 'mine', chatId: 1 });
    calls[1].resolve(ok(message(30, { text: 'mine' })));
    await text;
    const [mine, forwarded] = shown()[0];
    expect([mine.text, mine.id, mine.isMock]).toEqual(['mine', 30, false]);
    expect([forwarded.text, forwarded.isMock, forwarded.sending, forwarded.forwarded_from_message?.id]).toEqual(['fwd', true, true, 3]);
    calls[0].resolve(ok(null));
    await fwd;
    expect(qc.getQueryState(['get-messages', 1])!.isInvalidated).toBe(true);
  });

  it('a failed send keeps the placeholder with its text and the error mark', async () => {
    const done = messageActions.sendText(qc, { text: 'не потеряй', chatId: 1 });
    const localId = shown()[0][0].id;
    calls[0].reject(fail());
    await expect(done).rejects.toThrow();
    expect(shown()[0][0]).toMatchObject({ id: localId, text: 'не потеряй', sending: false, sendingError: true, users_have_read: [] });
  });

  it('a failed send whose placeholder a refetch dropped is put back', async () => {
    const done = messageActions.sendText(qc, { text: 'всё ещё здесь', chatId: 1 });
    qc.setQueryData(['get-messages', 1], paged([[message(12), message(11)]]));
    calls[0].reject(fail());
    await expect(done).rejects.toThrow();
    expect(shown()[0].map((m) => [m.text, !!m.sendingError])).toEqual([
      ['всё ещё здесь', true],
      ['text 12', false],
      ['text 11', false],
    ]);
  });

  it('a failed text stays at the newest end through refetches until it is sent again, in the same row', async () => {
    const stop = keepFailedSends(qc);
    const done = messageActions.sendText(qc, { text: 'не пропади', chatId: 1 });
    const key = messageKey(shown()[0][0]);
    calls[0].reject(fail());
    await expect(done).rejects.toThrow();
    // a frame, a forward, a restore or a jump fetches the chat again
    qc.setQueryData(['get-messages', 1], paged([[message(14), message(12)], [message(11)]]));
    expect(shown()[0].map((m) => [m.text, !!m.sendingError])).toEqual([
      ['не пропади', true],
      ['text 14', false],
      ['text 12', false],
    ]);
    const again = messageActions.resend(qc, { chatId: 1, key })!;
    expect(shown()[0].filter((m) => m.text === 'не пропади').map((m) => [messageKey(m), !!m.sending])).toEqual([[key, true]]);
    calls[1].resolve(ok(message(15, { text: 'не пропади' })));
    await again;
    expect(shown()[0][0]).toMatchObject({ id: 15, key, sendingError: false });
    // confirmed now: the next refetch brings the server's copy only
    qc.setQueryData(['get-messages', 1], paged([[message(15, { text: 'не пропади' }), message(14)]]));
    expect(shown()[0].map((m) => m.id)).toEqual([15, 14]);
    stop();
  });

  it('a discarded failed text does not come back with the next refetch', async () => {
    const stop = keepFailedSends(qc);
    const done = messageActions.sendText(qc, { text: 'лишнее', chatId: 1 });
    const key = messageKey(shown()[0][0]);
    calls[0].reject(fail());
    await expect(done).rejects.toThrow();
    messageActions.discard(qc, { chatId: 1, key });
    qc.setQueryData(['get-messages', 1], paged([[message(12), message(11)]]));
    expect(shown()[0].map((m) => m.text)).toEqual(['text 12', 'text 11']);
    stop();
  });

  it('a placeholder keeps its key from send to confirmation while its id changes', async () => {
    const done = messageActions.sendText(qc, { text: 'ключ', chatId: 1 });
    const before = shown()[0][0];
    calls[0].resolve(ok(message(30, { text: 'ключ' })));
    await done;
    const after = shown()[0][0];
    expect([after.id === before.id, messageKey(after) === messageKey(before)]).toEqual([false, true]);
  });

  it('the answer confirms the placeholder even when the socket brought the message first', async () => {
    const done = messageActions.sendText(qc, { text: 'быстрее ответа', chatId: 1 });
    // another path put the server's copy in before the answer came
    qc.setQueryData(['get-messages', 1], (v: any) => ({
      ...v,
      pages: [{ ...v.pages[0], data: { ...v.pages[0].data, data: [message(31, { text: 'быстрее ответа' }), ...v.pages[0].data.data] } }, ...v.pages.slice(1)],
    }));
    calls[0].resolve(ok(message(31, { text: 'быстрее ответа' })));
    await done;
    expect(shown()[0].filter((m) => m.id === 31)).toHaveLength(1);
  });

  it('sends the reply id as a query parameter', async () => {
    const spy = vi.mocked(axiosClient.post);
    void messageActions.sendText(qc, { text: 'ok', chatId: 1, params: { reply_to_message_id: 11 }, replyMessage: message(11) });
    expect(spy.mock.calls[0][2]).toEqual({ params: { reply_to_message_id: 11 } });
    expect(shown()[0][0].reply_to_message?.id).toBe(11);
  });
});

describe('read marks and handles', () => {
  it('a read mark goes out for server ids only, never for a placeholder', async () => {
    void messageActions.sendText(qc, { text: 'ещё в пути', chatId: 1 });
    const local = shown()[0][0].id;
    messageActions.read(qc, { chat_id: 1, message_id: local });
    messageActions.read(qc, { chat_id: 1, message_id: 12 });
    expect(sent.map(([event, data]) => [event, (data as { message_id: number }).message_id])).toEqual([['MessageRead', 12]]);
  });

  it('a read mark never goes out for one\'s own message; a mark on a newer message of another still does', () => {
    qc.setQueryData(['get-messages', 1], paged([[message(13), message(12, { author: user(VIEWER_ID) })], [message(10)]]));
    messageActions.read(qc, { chat_id: 1, message_id: 12 });
    messageActions.read(qc, { chat_id: 1, message_id: 13 });
    expect(sent.map(([event, data]) => [event, (data as { message_id: number }).message_id])).toEqual([['MessageRead', 13]]);
  });

  it('the read, typing and subscribe handles stay the same between renders', () => {
    const wrapper = ({ children }: { children: ReactNode }) => createElement(QueryClientProvider, { client: qc }, children);
    const { result, rerender } = renderHook(
      () => [messageApi.handleReadMessage(), messageApi.handleMessageTyping(), chatApi.handleSubscribeToChat(), chatApi.handleUnsubscribeFromChat()],
      { wrapper },
    );
    const first = result.current;
    rerender();
    expect(result.current.map((h, i) => h === first[i])).toEqual([true, true, true, true]);
  });
});

describe('edits, deletes and forwards that fail return to what the server holds', () => {
  it('edit: shown at once, reverted on failure', async () => {
    const done = messageActions.edit(qc, { chatId: 1, messageId: 11, text: 'новый' });
    expect(shown()[0][1]).toMatchObject({ text: 'новый', is_edited: true });
    calls[0].reject(fail());
    await expect(done).rejects.toThrow();
    expect(shown()[0][1].text).toBe('text 11');
    expect(shown()[0][1].is_edited).toBeUndefined();
  });

  it('delete: gone at once, back in its place on failure', async () => {
    const done = messageActions.remove(qc, { chatId: 1, messageIds: [11, 10], fromAll: true });
    expect(ids(shown())).toEqual([[12], []]);
    expect(calls[0]).toMatchObject({ path: '/api/v2/chats/1/messages', body: { fromAll: true, messageIds: [11, 10] } });
    calls[0].reject(fail());
    await expect(done).rejects.toThrow();
    expect(ids(shown())).toEqual([[12, 11], [10]]);
  });

  it('forward: placeholders in the given order, removed on failure', async () => {
    const done = messageActions.forward(qc, {
      chatId: 1,
      messages: [
        message(3, { files: [{ id: 1, url: '/a', name: 'a' }, { id: 2, url: '/b', name: 'b' }], type: 'documents' }),
        message(4),
      ],
      filesIds: [2],
    });
    expect(calls[0].body).toEqual({ forward_from_message_ids: [3, 4], files: [2] });
    expect(shown()[0].slice(0, 2).map((m) => [m.forwarded_from_message?.id, m.files?.map((f) => f.id) ?? null])).toEqual([
      [3, [2]],
      [4, []],
    ]);
    calls[0].reject(fail());
    await expect(done).rejects.toThrow();
    expect(ids(shown())).toEqual([[12, 11], [10]]);
  });
});

describe('read marks and typing', () => {
  it('marks every message up to the id read and sends one frame; id 0 does nothing', () => {
    qc.setQueryData(['get-messages', 1], paged([[message(12, { is_read: false }), message(11, { is_read: false })], [message(10, { is_read: false })]]));
    messageActions.read(qc, { chat_id: 1, message_id: 0 });
    expect(sent).toEqual([]);
    expect(shown().flat().filter((m) => m.is_read)).toEqual([]);
    messageActions.read(qc, { chat_id: 1, message_id: 11 });
    expect(sent.map(([e, d]) => [e, (d as any).chat_id, (d as any).message_id])).toEqual([['MessageRead', 1, 11]]);
    expect(shown().flat().map((m) => [m.id, m.is_read])).toEqual([
      [12, false],
      [11, true],
      [10, true],
    ]);
  });

  it('typing: one frame per 2000 ms page-wide, none for an empty text, which still opens a window', () => {
    vi.useFakeTimers();
    vi.setSystemTime(Date.now() + 3_600_000);
    const send = vi.fn();
    typingChanged(1, 'a', send);
    typingChanged(2, 'ab', send);
    vi.advanceTimersByTime(2000);
    typingChanged(1, '', send);
    vi.advanceTimersByTime(1000);
    typingChanged(1, 'abc', send);
    vi.advanceTimersByTime(1000);
    typingChanged(2, 'x', send);
    expect(send.mock.calls).toEqual([[1], [2]]);
    vi.useRealTimers();
  });
});

describe('chat mutations', () => {
  it('mute marks the chat in every list and in its entry before the answer and keeps it on failure', async () => {
    qc.setQueryData(['get-chat', 1], single(chat(1)));
    const done = chatActions.chatMute(qc, { chatId: 1, value: true });
    expect(items<Chat>(qc, ['get-chats', 'all'])![1][0].is_muted).toBe(true);
    expect(items<Chat>(qc, ['get-chats', 'personal'])![0][1].is_muted).toBe(true);
    expect((qc.getQueryData(['get-chat', 1]) as any).data.data.is_muted).toBe(true);
    calls[0].reject(fail());
    await expect(done).rejects.toThrow();
    expect((qc.getQueryData(['get-chat', 1]) as any).data.data.is_muted).toBe(true);
  });

  it("rename edits the chat's own company list whatever company is passed, and only after success", async () => {
    qc.setQueryData(['get-chats', 'for-company/7'], paged([[chat(8, { company_id: 7 })]]));
    const done = chatActions.updateChatName(qc, { chatId: 8, name: 'Отдел', type: 'company', companyId: 3 });
    expect(items<Chat>(qc, ['get-chats', 'for-company/7'])![0][0].name).toBe('chat 8');
    calls[0].resolve(ok(null));
    await done;
    expect(items<Chat>(qc, ['get-chats', 'for-company/7'])![0][0].name).toBe('Отдел');
  });

  it("a new company chat goes first in \"all\" and its company's list, once", async () => {
    qc.setQueryData(['get-chats', 'for-company/7'], paged([[chat(8, { company_id: 7 })]]));
    const done = chatActions.createCompanyChat(qc, { companyId: 7, body: { employee_ids: [1, 2], is_group: true, name: 'G' } });
    const body = calls[0].body as FormData;
    expect([body.getAll('employee_ids[]'), body.get('is_group'), body.get('name')]).toEqual([['1', '2'], '1', 'G']);
    calls[0].resolve(ok(chat(9, { company_id: 7 })));
    await done;
    expect(ids(items<Chat>(qc, ['get-chats', 'for-company/7']))).toEqual([[9, 8]]);
    expect(ids(items<Chat>(qc, ['get-chats', 'all']))).toEqual([[9, 5, 6], [1]]);
    expect(ids(items<Chat>(qc, ['get-chats', 'personal']))).toEqual([[6, 1]]);
  });

  it('delete removes the chat from every list on success only', async () => {
    const failing = chatActions.deleteChat(qc, { chatId: 6 });
    calls[0].reject(fail());
    await expect(failing).rejects.toThrow();
    expect(ids(items<Chat>(qc, ['get-chats', 'personal']))).toEqual([[6, 1]]);
    const done = chatActions.deleteChat(qc, { chatId: 6 });
    calls[1].resolve(ok(null));
    await done;
    expect(ids(items<Chat>(qc, ['get-chats', 'personal']))).toEqual([[1]]);
    expect(ids(items<Chat>(qc, ['get-chats', 'all']))).toEqual([[5], [1]]);
  });

  it('subscribe and unsubscribe send their frames', async () => {
    chatActions.subscribe(4);
    chatActions.unsubscribe(4);
    await flush();
    expect(sent).toEqual([
      ['ChatListenersUpdated', { sub: 4 }],
      ['ChatListenersUpdated', { unsub: 4 }],
    ]);
  });
});
