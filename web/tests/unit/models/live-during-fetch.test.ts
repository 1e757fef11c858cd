import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { InfiniteQueryObserver, type QueryClient } from '@tanstack/react-query';
import { axiosClient } from '@/shared/lib/axios-client';
import { messageGateway } from '@/entities/message/model/gateway';
import { messageActions, messageQueries } from '@/entities/message/model/api';
import type { Message } from '@/entities/message/model/types';
import { ids, items, message, newClient, signIn } from './fixtures';

vi.mock('@/shared/hooks/use-web-socket', () => ({ useWebSocket: () => ({ sendMessage() {}, onMessage() {} }) }));

// Chat 1 has pages of three: page 1 holds 12, 11, 10; page 2 holds 9, 8, 7. Every answer waits
// until the test lets it go, so frames can come while a request runs that was asked before them.
type Asked = { page: number; answer: () => void };
let asked: Asked[];
let qc: QueryClient;
let observer: InfiniteQueryObserver<any, any, any, any, any>;
let stop: () => void;

const pageOf = (page: number): Message[] => [0, 1, 2].map((i) => message(15 - 3 * page - i));
const answerNext = async () => {
  asked.shift()!.answer();
  await vi.waitFor(() => expect(qc.getQueryState(['get-messages', 1])?.fetchStatus).toBe('idle'));
};
const shown = () => ids(items<Message>(qc, ['get-messages', 1]));
const created = (m: Message) => messageGateway({ event: 'MessageCreated', data: { message: m, extra_info: { is_read: true, muted: false, total_pending_messages_count: 0 } } }, qc);

beforeEach(() => {
  signIn();
  asked = [];
  qc = newClient();
  vi.spyOn(axiosClient, 'get').mockImplementation(((path: string, config?: { params?: { page?: number } }) => {
    if (path !== '/api/v2/chats/1/messages') return Promise.reject(new Error(`unexpected ${path}`));
    const page = config?.params?.page ?? 1;
    // the answer is what the server held when it was asked
    const body = { data: pageOf(page), meta: { current_page: page, last_page: 3 } };
    return new Promise((resolve) => asked.push({ page, answer: () => resolve({ status: 200, data: body }) }));
  }) as any);
  observer = new InfiniteQueryObserver(qc, messageQueries.messages({ chatId: 1, initialPage: 1 }) as any);
  stop = observer.subscribe(() => undefined);
});
afterEach(() => {
  stop();
  vi.restoreAllMocks();
});

describe('socket frames and own changes while a request of the open chat runs', () => {
  it.each([
    [
      'a new message while the first page is on its way',
      async () => created(message(13)),
      false,
      [[13, 12, 11, 10]],
    ],
    [
      'a new message while an older page is on its way',
      async () => created(message(13)),
      true,
      [[13, 12, 11, 10], [9, 8, 7]],
    ],
    [
      'a delete while an older page is on its way',
      async () => messageGateway({ event: 'MessagesDeleted', data: { messageIds: [11] } }, qc),
      true,
      [[12, 10], [9, 8, 7]],
    ],
    [
      'an own send confirmed while an older page is on its way',
      async () => {
        vi.spyOn(axiosClient, 'post').mockResolvedValue({ status: 200, data: { data: message(20, { text: 'моё' }) } } as any);
        await messageActions.sendText(qc, { text: 'моё', chatId: 1 });
      },
      true,
      [[20, 12, 11, 10], [9, 8, 7]],
    ],
  ])('%s: the change outlives the answer', async (_name, change, olderPage, expected) => {
    if (olderPage) {
      await answerNext();
      void observer.fetchNextPage();
      await vi.waitFor(() => expect(asked.map((a) => a.page)).toEqual([2]));
    }
    await change();
    await answerNext();
    expect(shown()).toEqual(expected);
    // and a later answer makes nothing of it again: deleted now, it stays deleted
    messageGateway({ event: 'MessagesDeleted', data: { messageIds: [expected[0][0]] } }, qc);
    void observer.fetchNextPage();
    await vi.waitFor(() => expect(asked).toHaveLength(1));
    await answerNext();
    expect(shown()?.[0]).toEqual(expected[0].slice(1));
  });

  it("another reader's mark during a refetch asked before it stays on the message", async () => {
    await answerNext();
    void qc.invalidateQueries({ queryKey: ['get-messages', 1] });
    await vi.waitFor(() => expect(asked).toHaveLength(1));
    messageGateway({ event: 'MessageRead', data: { chat_id: 1, message_id: 12, read_user_id: 5, extra_info: { chat_pending_messages_count: 0, total_pending_messages_count: 0 } } }, qc);
    await answerNext();
    expect(items<Message>(qc, ['get-messages', 1])![0][0].users_have_read).toEqual([5]);
  });
});

describe('pages of the open chat as kept', () => {
  it('hold one instance of an author that every message of every page names', async () => {
    await answerNext();
    void observer.fetchNextPage();
    await vi.waitFor(() => expect(asked).toHaveLength(1));
    await answerNext();
    const authors = items<Message>(qc, ['get-messages', 1])!.flat().map((m) => m.author);
    expect(authors).toHaveLength(6);
    expect(new Set(authors).size).toBe(1);
  });
});
