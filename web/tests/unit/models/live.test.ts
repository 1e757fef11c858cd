// @vitest-environment jsdom
// The real chat and message models (query client, HTTP client, socket) against a running
// development backend, with a second signed-in user on a socket of its own.
import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';
import WebSocket from 'ws';
import { InfiniteQueryObserver, type QueryClient } from '@tanstack/react-query';
import { startBackend, type Backend } from '../../e2e/backend';

type Models = {
  qc: QueryClient;
  chat: typeof import('@/entities/chat');
  message: typeof import('@/entities/message');
  axiosClient: typeof import('@/shared/lib/axios-client').axiosClient;
};

let backend: Backend;
let models: Models;
let anna: { id: number; token: string };
let ivan: { id: number; token: string; frames: any[]; ws: WebSocket };
let chatId: number;

async function control(path: string, body?: unknown) {
  const res = await fetch(`${backend.url}${path}`, {
    method: body === undefined ? 'GET' : 'POST',
    headers: { 'content-type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  if (!res.ok) throw new Error(`${path}: ${res.status} ${await res.text()}`);
  return res.json();
}

async function asIvan(method: string, path: string, body?: unknown) {
  const res = await fetch(`${backend.url}${path}`, {
    method,
    headers: { 'content-type': 'application/json', accept: 'application/json', authorization: `Bearer ${ivan.token}` },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  if (!res.ok) throw new Error(`${path}: ${res.status}`);
  return res.json();
}

function openSocket(token: string, frames: any[]): Promise<WebSocket> {
  const ws = new WebSocket(`${backend.url.replace(/^http/, 'ws')}/ws`);
  return new Promise((resolve, reject) => {
    ws.on('open', () => ws.send(JSON.stringify({ event: 'Auth', data: { token } })));
    ws.on('message', (raw) => {
      const frame = JSON.parse(String(raw));
      if (frame.event === 'Auth') return frame.success ? resolve(ws) : reject(new Error('Auth refused'));
      frames.push(frame);
    });
    ws.on('error', reject);
  });
}

async function loadModels(): Promise<Models> {
  const [{ createQueryClient }, chat, message, { axiosClient }, { viewerStore }, { createSocketDispatcher }, socket] =
    await Promise.all([
      import('@/shared/configs/query-client'),
      import('@/entities/chat'),
      import('@/entities/message'),
      import('@/shared/lib/axios-client'),
      import('@/entities/viewer'),
      import('@/app/socket/dispatch'),
      import('@/shared/hooks/use-web-socket'),
    ]);
  (await import('@/app/wiring')).wireCore();
  const qc = createQueryClient();
  const profile = await axiosClient.get('/api/v2/profile');
  qc.setQueryData(['get-viewer'], profile);
  viewerStore.setStateOutsideComponent({ viewer: profile.data.data.user, session: profile.data.data.session });
  const authed = new Promise<void>((resolve) =>
    socket.useWebSocket().onMessage((frame) => { if (frame.event === "Auth" && frame.success) resolve(); }),
  );
  socket.useWebSocket().onMessage(createSocketDispatcher(qc, () => undefined));
  await authed;
  return { qc, chat, message, axiosClient };
}

beforeAll(async () => {
  // every frame in and out is written to the console; keep the run's output readable
  vi.spyOn(console, 'log').mockImplementation(() => undefined);
  backend = await startBackend();
  const a = await control('/test/login', { user: 'anna_smirnova' });
  const i = await control('/test/login', { user: 'ivan_petrov' });
  anna = { id: a.user_id, token: a.access_token };
  const frames: any[] = [];
  ivan = { id: i.user_id, token: i.access_token, frames, ws: await openSocket(i.access_token, frames) };
  // The page as the development backend serves it: its origin is the API and the socket.
  vi.stubEnv('DEV', false);
  // jsdom's own socket does not run in this runner; the page socket gets Node's "ws".
  vi.stubGlobal('WebSocket', WebSocket);
  (globalThis as unknown as { jsdom: { reconfigure(o: { url: string }): void } }).jsdom.reconfigure({ url: `${backend.url}/` });
  localStorage.setItem('viewer_storage', JSON.stringify({ tokens: { access_token: a.access_token, refresh_token: a.refresh_token } }));
  models = await loadModels();
  const { chats } = await control(`/test/chats?user=anna_smirnova`);
  const { chats: ivanChats } = await control(`/test/chats?user=ivan_petrov`);
  const shared = chats.filter((c: any) => !c.is_group && !c.company_id && ivanChats.some((x: any) => x.id === c.id));
  chatId = shared.sort((x: any, y: any) => y.messages_count - x.messages_count)[0].id;
}, 60000);

afterAll(async () => {
  ivan?.ws.close();
  await backend?.stop();
});

const newestPage = () => models.qc.getQueryData<any>(['get-messages', chatId])?.pages[0].data.data as any[];

describe('live models against the development backend', () => {
  it("a message from the other user reaches the cache with its unread count, and the read mark comes back", async () => {
    const { qc, chat, message } = models;
    const all = new InfiniteQueryObserver(qc, chat.chatQueries.all());
    const unsubscribe = all.subscribe(() => undefined);
    await vi.waitFor(() => expect(all.getCurrentResult().isSuccess).toBe(true));
    await qc.fetchQuery(chat.chatQueries.totalPending());
    const before = (qc.getQueryData<any>(['get-total-pending-messages'])).data.data.total_pending_messages_count;
    const opened = await qc.fetchQuery(chat.chatQueries.chat(chatId));
    const unreadInChat = opened.data.data.pending_messages_count;
    await qc.fetchInfiniteQuery(
      message.messageQueries.messages({ chatId, initialPage: message.messageService.getInitialPage(opened.data.data) }),
    );

    const text = `живое ${Date.now()}`;
    const sent = (await asIvan('POST', `/api/v2/chats/${chatId}/messages`, { text, message_type: 'text', log_id: 'abcdefghij' })).data;

    await vi.waitFor(() => expect(newestPage()[0]).toMatchObject({ id: sent.id, text, is_read: false }));
    await vi.waitFor(() =>
      expect(qc.getQueryData<any>(['get-total-pending-messages']).data.data.total_pending_messages_count).toBe(before + 1),
    );
    const listed = () => chat.chatService.getUpdatedChatsList(all.getCurrentResult().data)!.find((c) => c.id === chatId)!;
    await vi.waitFor(() => expect(listed().last_message?.id).toBe(sent.id));
    expect(listed().pending_messages_count).toBeGreaterThan(0);

    message.messageActions.read(qc, { chat_id: chatId, message_id: sent.id });
    expect(newestPage()[0].is_read).toBe(true);
    await vi.waitFor(() => expect(listed().pending_messages_count).toBe(0));
    await vi.waitFor(() =>
      expect(ivan.frames).toContainEqual(
        expect.objectContaining({ event: 'MessageRead', data: expect.objectContaining({ message_id: sent.id, read_user_id: anna.id }) }),
      ),
    );
    // reading the newest message reads the whole chat
    expect(qc.getQueryData<any>(['get-total-pending-messages']).data.data.total_pending_messages_count).toBe(
      before - unreadInChat,
    );
    unsubscribe();
  });

  it('a send that the backend fails leaves the failed placeholder with its text', async () => {
    const { qc, message } = models;
    await control('/test/fail', { method: 'POST', path: `/api/v2/chats/${chatId}/messages`, status: 500, count: 1 });
    const text = `не дошло ${Date.now()}`;
    await expect(message.messageActions.sendText(qc, { text, chatId })).rejects.toBeTruthy();
    expect(newestPage()[0]).toMatchObject({ text, sendingError: true, sending: false });

    // the next one goes through and is confirmed with the server's id, the failed one stays
    const ok = `дошло ${Date.now()}`;
    const answer = await message.messageActions.sendText(qc, { text: ok, chatId });
    expect(newestPage().slice(0, 2).map((m) => [m.text, m.id === answer.data.data.id, !!m.sendingError])).toEqual([
      [ok, true, false],
      [text, false, true],
    ]);
    // our own "MessageCreated" does not add it a second time
    await vi.waitFor(() => expect(ivan.frames.some((f) => f.event === 'MessageCreated' && f.data.message.id === answer.data.data.id)).toBe(true));
    // read from the cached pages themselves: the displayed list would hide a duplicate
    const held = qc.getQueryData<any>(['get-messages', chatId]).pages.flatMap((p: any) => p.data.data);
    expect(held.filter((m: any) => Number(m.id) === Number(answer.data.data.id))).toHaveLength(1);
  });

  it("the other user's typing shows in the chat and clears; the other user's delete leaves the cache", async () => {
    const { qc, chat } = models;
    await qc.fetchQuery(chat.chatQueries.chat(chatId));
    const typing = () => qc.getQueryData<any>(['get-chat', chatId]).data.data.typing;
    await control('/test/as/ivan_petrov/type', { chat_id: chatId });
    await vi.waitFor(() => expect(typing()).toBe('печатает...'));
    await vi.waitFor(() => expect(typing()).toBe(''), { timeout: 6000, interval: 100 });

    const { data: sent } = await control('/test/as/ivan_petrov/send', { chat_id: chatId, text: 'удалю' });
    await vi.waitFor(() => expect(newestPage()[0].id).toBe(sent.id));
    await control('/test/as/ivan_petrov/delete', { chat_id: chatId, message_ids: [sent.id] });
    await vi.waitFor(() => expect(newestPage().some((m) => m.id === sent.id)).toBe(false));
  });

  it('paging through a long chat loads every older page once, without duplicates', async () => {
    const { qc, message, axiosClient } = models;
    qc.removeQueries({ queryKey: ['get-messages', chatId] });
    const pagesAsked: number[] = [];
    const get = axiosClient.get.bind(axiosClient);
    const spy = vi.spyOn(axiosClient, 'get').mockImplementation((path: string, options?: any) => {
      if (path.endsWith(`/chats/${chatId}/messages`)) pagesAsked.push(options.params.page);
      return get(path, options);
    });
    const observer = new InfiniteQueryObserver(qc, message.messageQueries.messages({ chatId, initialPage: 1 }));
    const unsubscribe = observer.subscribe(() => undefined);
    await vi.waitFor(() => expect(observer.getCurrentResult().isSuccess).toBe(true));
    let step = 0;
    while (observer.getCurrentResult().hasNextPage) {
      // a new message from the other side while paging shifts the server's pages by one
      if (step++ === 3) {
        const t = `во время листания ${Date.now()}`;
        const m = (await asIvan('POST', `/api/v2/chats/${chatId}/messages`, { text: t, message_type: 'text', log_id: 'klmnopqrst' })).data;
        await vi.waitFor(() => expect(newestPage()[0].id).toBe(m.id));
      }
      await observer.fetchNextPage();
    }
    spy.mockRestore();
    unsubscribe();
    const lastPage = observer.getCurrentResult().data!.pages.at(-1)!.data.meta.last_page;
    expect(pagesAsked).toEqual(Array.from({ length: lastPage }, (_, i) => i + 1));
    const list = message.messageService.getUpdatedList(observer.getCurrentResult().data);
    const listIds = list.map((m) => m.id);
    expect(new Set(listIds).size).toBe(listIds.length);
    expect(listIds).toEqual([...listIds].sort((a, b) => b - a));
    const { chats } = await control(`/test/chats?user=anna_smirnova`);
    expect(listIds.length).toBe(chats.find((c: any) => c.id === chatId).messages_count);
    expect(list.at(-1)!.firstOfDay).not.toBe('');
  });

  it('chat lists page 15 at a time and show each chat once', async () => {
    const { qc, chat } = models;
    const observer = new InfiniteQueryObserver(qc, chat.chatQueries.all());
    const unsubscribe = observer.subscribe(() => undefined);
    await vi.waitFor(() => expect(observer.getCurrentResult().isSuccess).toBe(true));
    while (observer.getCurrentResult().hasNextPage) await observer.fetchNextPage();
    unsubscribe();
    const pages = observer.getCurrentResult().data!.pages;
    expect(pages.every((p) => p.data.data.length <= 15)).toBe(true);
    const list = chat.chatService.getUpdatedChatsList(observer.getCurrentResult().data)!;
    const { chats } = await control(`/test/chats?user=anna_smirnova`);
    expect(list.map((c) => c.id).sort()).toEqual(chats.map((c: any) => c.id).sort());
  });
});
