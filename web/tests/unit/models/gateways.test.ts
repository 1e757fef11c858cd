import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { QueryClient } from '@tanstack/react-query';
import { chatGateway } from '@/entities/chat/model/gateway';
import { messageGateway } from '@/entities/message/model/gateway';
import { appStore } from '@/entities/app';
import type { Chat } from '@/entities/chat/model/types';
import type { Message } from '@/entities/message/model/types';
import { chat, ids, items, message, newClient, paged, SESSION_ID, signIn, single, user, VIEWER_ID } from './fixtures';

let qc: QueryClient;
const invalidated = (key: unknown[]) => qc.getQueryState(key)?.isInvalidated ?? null;
const chatOf = (id: number) => (qc.getQueryData(['get-chat', id]) as any)?.data.data as Chat | undefined;
const total = () => (qc.getQueryData(['get-total-pending-messages']) as any)?.data.data.total_pending_messages_count;

function seedLists() {
  qc.setQueryData(['get-chats', 'all'], paged([[chat(1), chat(2)], [chat(3, { company_id: 4 })]]));
  qc.setQueryData(['get-chats', 'personal'], paged([[chat(1), chat(2)]]));
  qc.setQueryData(['get-chats', 'for-company/4'], paged([[chat(3, { company_id: 4 })]]));
  qc.setQueryData(['get-chats', 'for-company/5'], paged([[chat(9, { company_id: 5 })]]));
}

beforeEach(() => {
  signIn();
  qc = newClient();
});

describe('chatGateway', () => {
  it('"ChatUpdated" refreshes every list and lays the new values over the cached chat', () => {
    seedLists();
    qc.setQueryData(['get-chat', 2], single(chat(2, { description: 'old' })));
    chatGateway({ event: 'ChatUpdated', data: { chat_id: 2, updated_values: { name: 'Новое', description: 'new' } } }, qc);
    for (const name of ['all', 'personal', 'for-company/4', 'for-company/5']) expect(invalidated(['get-chats', name])).toBe(true);
    expect(chatOf(2)).toMatchObject({ id: 2, name: 'Новое', description: 'new', is_muted: false });
  });

  it('"ChatCreated" of a company chat refreshes that company and not the others', () => {
    seedLists();
    chatGateway({ event: 'ChatCreated', data: { chat: chat(7, { company_id: 4 }) } }, qc);
    expect(['all', 'personal', 'for-company/4', 'for-company/5'].map((n) => invalidated(['get-chats', n]))).toEqual([
      true,
      true,
      true,
      false,
    ]);
  });

  it.each<[string, string, boolean]>([
    ['the open chat', '/chats/all/chat/3', true],
    ['another chat', '/chats/all/chat/1', false],
    ['a call window', '/call/room/%7B%22chat_id%22%3A3%7D', false],
  ])('"ChatDeleted" of %s leaves every list and navigates only the window that shows it', (_n, path, navigates) => {
    seedLists();
    window.history.pushState({}, '', path);
    const navigate = vi.fn();
    chatGateway({ event: 'ChatDeleted', data: { chat_id: 3 } }, qc, navigate);
    expect(ids(items<Chat>(qc, ['get-chats', 'all']))).toEqual([[1, 2], []]);
    expect(ids(items<Chat>(qc, ['get-chats', 'for-company/4']))).toEqual([[]]);
    expect(navigate.mock.calls).toEqual(navigates ? [['/chats']] : []);
    window.history.pushState({}, '', '/');
  });

  it.each(['ChatMembersDeleted', 'ChatMembersCreated'])('"%s" refreshes that chat only', (event) => {
    qc.setQueryData(['get-chat', 2], single(chat(2)));
    qc.setQueryData(['get-chat', 3], single(chat(3)));
    chatGateway({ event, data: { chat_id: 2 } }, qc);
    expect([invalidated(['get-chat', 2]), invalidated(['get-chat', 3])]).toEqual([true, false]);
  });

  it('ignores other events and malformed frames', () => {
    seedLists();
    chatGateway({ event: 'MessageCreated', data: {} }, qc);
    chatGateway(null, qc);
    expect(invalidated(['get-chats', 'all'])).toBe(false);
  });
});

describe('messageGateway', () => {
  const created = (m: Message, info: Partial<Record<string, unknown>> = {}) => ({
    event: 'MessageCreated',
    data: {
      message: m,
      extra_info: {
        is_read: false,
        muted: false,
        contact_name: 'Петя',
        written_from_session_id: 'other-session',
        total_pending_messages_count: 7,
        ...info,
      },
    },
  });
  let shown: string[][];
  beforeEach(() => {
    shown = [];
    const N = vi.fn(function (this: unknown, title: string, opts: { body: string }) {
      shown.push([title, opts.body]);
    }) as unknown as typeof Notification;
    (N as any).permission = 'granted';
    vi.stubGlobal('Notification', N);
    appStore.setStateOutsideComponent({ enableNotifications: true, enableCompanyNotifications: true });
  });
  afterEach(() => vi.unstubAllGlobals());

  function seedChat() {
    qc.setQueryData(['get-messages', 1], paged([[message(3), message(2)], [message(1)]]));
    qc.setQueryData(['get-chat', 1], single(chat(1, { typing: 'печатает...' })));
    qc.setQueryData(['get-total-pending-messages'], single({ total_pending_messages_count: 2 }));
    seedLists();
  }

  it.each<[string, Partial<Record<string, unknown>>, string | null, boolean, boolean]>([
    // case, extra_info, stored session, added, notified
    ['from another person', {}, SESSION_ID, true, true],
    ['written from this session in another window', { written_from_session_id: SESSION_ID }, SESSION_ID, true, true],
    ['from another session of the viewer, read', { is_read: true, written_from_session_id: 'phone' }, SESSION_ID, true, false],
    ['muted chat', { muted: true }, SESSION_ID, true, false],
    ['no session stored', {}, null, true, true],
  ])('"MessageCreated" %s', (_n, info, session, added, notified) => {
    signIn(VIEWER_ID, session);
    seedChat();
    messageGateway(created(message(4, { chat_id: 1, is_read: true }), info), qc);
    const pages = items<Message>(qc, ['get-messages', 1])!;
    expect(ids(pages)).toEqual(added ? [[4, 3, 2], [1]] : [[3, 2], [1]]);
    if (added) expect(pages[0][0].is_read).toBe(info.is_read ?? false);
    expect(shown).toEqual(notified ? [['Новое сообщение от Петя', 'text 4']] : []);
    expect(invalidated(['get-chats', 'all'])).toBe(true);
    expect(invalidated(['get-chats', 'for-company/5'])).toBe(true);
    expect(chatOf(1)!.typing).toBe('');
    expect(total()).toBe(info.is_read ? 2 : 7);
  });

  it('"MessageCreated" twice adds the message once, even with its id as text the second time', () => {
    seedChat();
    messageGateway(created(message(4, { chat_id: 1 })), qc);
    messageGateway(created(message('4' as unknown as number, { chat_id: 1 })), qc);
    expect(items<Message>(qc, ['get-messages', 1])!.flat().filter((m) => Number(m.id) === 4)).toHaveLength(1);
  });

  it('"MessageCreated" in the window that is still sending it leaves it to the answer', () => {
    signIn(VIEWER_ID, SESSION_ID);
    seedChat();
    const own = message(4, { chat_id: 1, text: 'мой текст' });
    qc.setQueryData(['get-messages', 1], paged([[{ ...own, id: 99999, isMock: true, sending: true }, message(3)], [message(1)]]));
    messageGateway(created(own, { written_from_session_id: SESSION_ID, is_read: true }), qc);
    expect(ids(items<Message>(qc, ['get-messages', 1]))).toEqual([[99999, 3], [1]]);
  });

  it('an unread "MessageCreated" counts in the chat\'s own entry once, so the chat opens at its first unread', () => {
    seedChat();
    const before = chatOf(1)!.pending_messages_count ?? 0;
    messageGateway(created(message(4, { chat_id: 1 }), { is_read: false }), qc);
    messageGateway(created(message(4, { chat_id: 1 }), { is_read: false }), qc);
    expect(chatOf(1)!.pending_messages_count).toBe(before + 1);
    messageGateway(created(message(5, { chat_id: 1 }), { is_read: true }), qc);
    expect(chatOf(1)!.pending_messages_count).toBe(before + 1);
  });

  it('"MessageCreated" for a chat that is not cached still notifies, refreshes the lists and sets the total', () => {
    seedLists();
    qc.setQueryData(['get-total-pending-messages'], single({ total_pending_messages_count: 0 }));
    messageGateway(
      created(message(4, { chat_id: 50, type: 'images', author: user(8) }), { contact_name: '' }),
      qc,
    );
    expect(shown).toEqual([['Новое сообщение от First8 Last8', 'Отправил фото']]);
    expect(qc.getQueryData(['get-messages', 50])).toBeUndefined();
    expect(invalidated(['get-chats', 'personal'])).toBe(true);
    expect(total()).toBe(7);
  });

  it.each<[boolean, boolean, boolean]>([
    [true, true, true],
    [true, false, false],
    [false, true, false],
  ])('a company message with notifications %s and company notifications %s: shown %s', (main, company, expected) => {
    appStore.setStateOutsideComponent({ enableNotifications: main, enableCompanyNotifications: company });
    messageGateway(created(message(4, { author_employee: { id: 3, first_name: 'А', last_name: 'Б' } })), qc);
    expect(shown.length > 0).toBe(expected);
  });

  it('"MessageRead" takes the counts of the frame and adds the reader to that message only', () => {
    seedChat();
    const last = message(3, { chat_id: 1, users_have_read: [5] });
    qc.setQueryData(['get-chats', 'all'], paged([[chat(1, { last_message: last, pending_messages_count: 4 })]]));
    qc.setQueryData(['get-chats', 'for-company/5'], paged([[chat(1, { last_message: last, company_id: 5 })]]));
    qc.setQueryData(['get-chat', 1], single(chat(1, { last_message: last, pending_messages_count: 4 })));
    messageGateway(
      {
        event: 'MessageRead',
        data: {
          chat_id: 1,
          message_id: 3,
          read_user_id: 6,
          extra_info: { chat_pending_messages_count: 1, total_pending_messages_count: 9 },
        },
      },
      qc,
    );
    const all = items<Chat>(qc, ['get-chats', 'all'])![0][0];
    expect([all.pending_messages_count, all.last_message!.users_have_read]).toEqual([1, [5, 6]]);
    expect(items<Chat>(qc, ['get-chats', 'for-company/5'])![0][0].pending_messages_count).toBe(1);
    expect([chatOf(1)!.pending_messages_count, chatOf(1)!.last_message!.users_have_read]).toEqual([1, [5, 6]]);
    expect(total()).toBe(9);
    const pages = items<Message>(qc, ['get-messages', 1])!;
    expect(pages.flat().map((m) => [m.id, m.users_have_read])).toEqual([
      [3, [6]],
      [2, []],
      [1, []],
    ]);
  });

  it('"MessageRead" of her own message, told back to the viewer, counts nobody as its reader', () => {
    const own = message(3, { chat_id: 1, author: user(VIEWER_ID), users_have_read: [] });
    qc.setQueryData(['get-chats', 'all'], paged([[chat(1, { last_message: own, pending_messages_count: 0 })]]));
    qc.setQueryData(['get-chat', 1], single(chat(1, { last_message: own })));
    qc.setQueryData(['get-messages', 1], paged([[own, message(2)]]));
    messageGateway(
      {
        event: 'MessageRead',
        data: { chat_id: 1, message_id: 3, read_user_id: VIEWER_ID, extra_info: { chat_pending_messages_count: 0, total_pending_messages_count: 0 } },
      },
      qc,
    );
    expect(items<Chat>(qc, ['get-chats', 'all'])![0][0].last_message!.users_have_read).toEqual([]);
    expect(chatOf(1)!.last_message!.users_have_read).toEqual([]);
    expect(items<Message>(qc, ['get-messages', 1])![0][0].users_have_read).toEqual([]);
  });

  it('"MessageRead" of an older message leaves the last message readers alone', () => {
    const last = message(3, { chat_id: 1, users_have_read: [] });
    qc.setQueryData(['get-chats', 'all'], paged([[chat(1, { last_message: last, pending_messages_count: 4 })]]));
    messageGateway(
      {
        event: 'MessageRead',
        data: { chat_id: 1, message_id: 2, read_user_id: 6, extra_info: { chat_pending_messages_count: 2, total_pending_messages_count: 2 } },
      },
      qc,
    );
    const all = items<Chat>(qc, ['get-chats', 'all'])![0][0];
    expect([all.pending_messages_count, all.last_message!.users_have_read]).toEqual([2, []]);
  });

  it('"MessagesDeleted" removes the ids from every cached chat', () => {
    qc.setQueryData(['get-messages', 1], paged([[message(3), message(2)], [message(1)]]));
    qc.setQueryData(['get-messages', 2], paged([[message(10, { chat_id: 2 }), message(9, { chat_id: 2 })]]));
    qc.setQueryData(['get-messages', 'with-chat-gpt'], { history: [] });
    messageGateway({ event: 'MessagesDeleted', data: { messageIds: [2, 1, 10] } }, qc);
    expect(ids(items<Message>(qc, ['get-messages', 1]))).toEqual([[3], []]);
    expect(ids(items<Message>(qc, ['get-messages', 2]))).toEqual([[9]]);
    expect(qc.getQueryData(['get-messages', 'with-chat-gpt'])).toEqual({ history: [] });
  });

  it('"MessageUpdated" refreshes that chat and "LastMessageUpdated" sets the last message in every list', () => {
    seedChat();
    qc.setQueryData(['get-messages', 2], paged([[message(9, { chat_id: 2 })]]));
    messageGateway({ event: 'MessageUpdated', data: { chat_id: 1 } }, qc);
    expect([invalidated(['get-messages', 1]), invalidated(['get-messages', 2])]).toEqual([true, false]);
    const last = message(30, { chat_id: 3, text: 'новое' });
    messageGateway({ event: 'LastMessageUpdated', data: { chat_id: 3, extra_info: { last_message: last } } }, qc);
    expect(items<Chat>(qc, ['get-chats', 'all'])![1][0].last_message!.text).toBe('новое');
    expect(items<Chat>(qc, ['get-chats', 'for-company/4'])![0][0].last_message!.text).toBe('новое');
  });
});

describe('typing frames', () => {
  // The page's throttles keep their last time: every case starts a minute after the previous one.
  let clock = Date.now();
  beforeEach(() => {
    vi.useFakeTimers();
    clock += 60_000;
    vi.setSystemTime(clock);
    qc.setQueryData(['get-chat', 1], single(chat(1, { is_group: true })));
    qc.setQueryData(['get-chat', 2], single(chat(2)));
    qc.setQueryData(['get-chats', 'all'], paged([[chat(1, { is_group: true }), chat(2)]]));
  });
  afterEach(() => vi.useRealTimers());
  const typing = (chatId: number, userId = 7, name: string | null = 'Оля') => ({
    event: 'Typing',
    data: { chat_id: chatId, user_id: userId, extra_info: { contact_name: name } },
  });
  const lines = () => [chatOf(1)!.typing ?? '', chatOf(2)!.typing ?? '', ...items<Chat>(qc, ['get-chats', 'all'])![0].map((c) => c.typing ?? '')];

  it('shows the first of two chats within a second, and clears each 3 s after its own last frame', () => {
    messageGateway(typing(1), qc);
    vi.advanceTimersByTime(500);
    messageGateway(typing(2), qc);
    expect(lines()).toEqual(['Оля печатает...', '', 'Оля печатает...', '']);
    vi.advanceTimersByTime(2500); // 3000 after chat 1's frame
    expect(lines()).toEqual(['', '', '', '']);
    vi.advanceTimersByTime(600); // past the show window: chat 2 again
    messageGateway(typing(2), qc);
    expect(lines()).toEqual(['', 'печатает...', '', 'печатает...']);
    vi.advanceTimersByTime(2999);
    expect(chatOf(2)!.typing).toBe('печатает...');
    vi.advanceTimersByTime(1);
    expect(chatOf(2)!.typing).toBe('');
  });

  it("the viewer's own frame shows nothing but uses up the window; a frame without a name writes an empty line", () => {
    messageGateway(typing(1, VIEWER_ID), qc);
    messageGateway(typing(2), qc);
    expect(lines()).toEqual(['', '', '', '']);
    vi.advanceTimersByTime(1000);
    messageGateway(typing(1, 7, null), qc);
    expect(chatOf(1)!.typing ?? '').toBe('');
  });

  it('"MessageCreated" empties the typing line of the chat', () => {
    messageGateway(typing(1), qc);
    messageGateway(
      {
        event: 'MessageCreated',
        data: { message: message(5, { chat_id: 1 }), extra_info: { is_read: true, muted: true, total_pending_messages_count: 0 } },
      },
      qc,
    );
    expect(chatOf(1)!.typing).toBe('');
  });
});
