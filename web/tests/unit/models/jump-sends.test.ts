import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { QueryClient } from '@tanstack/react-query';
import { axiosClient } from '@/shared/lib/axios-client';
import { messageActions, messageQueries } from '@/entities/message/model/api';
import { messageService } from '@/entities/message/lib/service';
import { parkedMessages } from '@/entities/message/lib/parked';
import type { Message } from '@/entities/message/model/types';
import { ids, items, message, newClient, paged, signIn, single, user, VIEWER_ID } from './fixtures';

vi.mock('@/shared/hooks/use-web-socket', () => ({ useWebSocket: () => ({ sendMessage() {}, onMessage() {} }) }));

// A chat of 150 messages on the server, 30 a page, newest first: page 1 holds ids 150..121, page 4 ids 60..31.
let server: Message[];
const pageOf = (page: number) => ({
  status: 200,
  data: { data: server.slice((page - 1) * 30, page * 30), meta: { current_page: page, last_page: Math.ceil(server.length / 30) } },
});

type Deferred = { body: unknown; resolve: (v: unknown) => void; reject: (e: unknown) => void };
let posts: Deferred[];
let qc: QueryClient;
const key = ['get-messages', 1];
const shown = () => items<Message>(qc, key)!;
const texts = () => shown().flat().map((m) => m.text);
const ok = (data: unknown) => ({ status: 200, data: { data } });

/** Loads the chat's entry as the list does, starting at `page`. */
const open = (page: number) => qc.fetchInfiniteQuery(messageQueries.messages({ chatId: 1, initialPage: page }));

/** The jump of the list: held-aside placeholders, then a refetch that starts at the found page. */
async function jumpTo(page: number) {
  messageService.parkUnsettled(qc, 1);
  const value = qc.getQueryData<{ pages: unknown[]; pageParams: unknown[] }>(key)!;
  qc.setQueryData(key, { ...value, pageParams: [page, ...value.pageParams.slice(1)] });
  await qc.refetchQueries({ queryKey: key, exact: true });
}

beforeEach(() => {
  signIn();
  parkedMessages.clear();
  server = Array.from({ length: 150 }, (_, i) => message(150 - i));
  posts = [];
  qc = newClient();
  qc.setQueryData(['get-viewer'], single({ user: user(VIEWER_ID), session: { id: 's' }, companies: [] }));
  vi.spyOn(axiosClient, 'get').mockImplementation((async (_path: string, config?: { params?: { page?: number } }) =>
    pageOf(Number(config?.params?.page ?? 1))) as any);
  vi.spyOn(axiosClient, 'post').mockImplementation(((_path: string, body?: unknown) =>
    new Promise((resolve, reject) => posts.push({ body, resolve, reject }))) as any);
});
afterEach(() => vi.restoreAllMocks());

describe('new messages while the list shows an older stretch', () => {
  it('a text sent after a jump goes to the newest end: the entry returns to page 1 and the placeholder stands in front', async () => {
    await open(1);
    await jumpTo(4);
    expect(shown()[0][0].id).toBe(60);

    const sending = messageActions.sendText(qc, { text: 'после перехода', chatId: 1 });
    expect(texts()).not.toContain('после перехода');
    await vi.waitFor(() => expect(shown()[0][1]?.id).toBe(150));
    expect(shown()[0][0]).toMatchObject({ text: 'после перехода', isMock: true, sending: true });

    server.unshift(message(151, { text: 'после перехода', author: user(VIEWER_ID) }));
    posts[0].resolve(ok(server[0]));
    await sending;
    expect(ids(shown())![0].slice(0, 2)).toEqual([151, 150]);
    expect(texts().filter((t) => t === 'после перехода')).toHaveLength(1);
  });

  it('a jump keeps a placeholder still sending and a failed send, and both come back with the newest page', async () => {
    await open(1);
    const first = messageActions.sendText(qc, { text: 'в пути', chatId: 1 });
    const second = messageActions.sendText(qc, { text: 'не ушло', chatId: 1 });
    posts[1].reject(new Error('Request failed with status code 500'));
    await expect(second).rejects.toThrow();

    await jumpTo(4);
    expect(texts()).not.toContain('в пути');
    expect(texts()).not.toContain('не ушло');

    // the answer of the first arrives while it is held aside; the user then goes down again
    server.unshift(message(151, { text: 'в пути', author: user(VIEWER_ID) }));
    posts[0].resolve(ok(server[0]));
    await first;
    await messageService.showNewest(qc, 1);
    expect(shown()[0].slice(0, 3).map((m) => [m.text, !!m.sending, !!m.sendingError])).toEqual([
      ['не ушло', false, true],
      ['в пути', false, false],
      ['text 150', false, false],
    ]);
    expect(shown()[0][1].id).toBe(151);
  });

  it("another person's message after a jump is not put on the old page and is there once the newest page loads", async () => {
    await open(4);
    server.unshift(message(151, { text: 'от другого' }));
    messageService.prependMessages(qc, 1, [server[0]]);
    expect(texts()).not.toContain('от другого');
    expect(parkedMessages.get(1)).toEqual([]);
    await messageService.showNewest(qc, 1);
    expect(ids(shown())![0].slice(0, 2)).toEqual([151, 150]);
  });
});
