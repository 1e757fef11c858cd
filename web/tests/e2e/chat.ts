import type { Browser, Page } from 'playwright-core';
import { signIn } from './browser';

export type OpenedChat = {
  page: Page;
  close: () => Promise<void>;
  /** page numbers of the chat's message requests, in order */
  pages: number[];
  /** "MessageRead" frames the page sent */
  reads: { chat_id: number; message_id: number }[];
  /** every socket frame the page sent */
  sent: { event: string; data: any }[];
  /** socket frames the page received */
  received: { event: string; data: any }[];
  errors: string[];
};

/**
 * Signs `user` in and opens the chat at its route, as the chats page does. `watch` sees the page before
 * it loads anything, so that no request of it is missed.
 */
export async function openChat(browser: Browser, base: string, user: number | string, chatId: number, watch?: (page: Page) => void): Promise<OpenedChat> {
  const { page, context, errors } = await signIn(browser, base, user);
  watch?.(page);
  const pages: number[] = [];
  const reads: OpenedChat['reads'] = [];
  const received: OpenedChat['received'] = [];
  const sent: OpenedChat['sent'] = [];
  page.on('request', (r) => {
    const url = new URL(r.url());
    if (url.pathname === `/api/v2/chats/${chatId}/messages` && !url.searchParams.has('text')) pages.push(Number(url.searchParams.get('page')));
  });
  page.on('websocket', (ws) => {
    ws.on('framesent', ({ payload }) => {
      const frame = JSON.parse(String(payload));
      sent.push(frame);
      if (frame.event === 'MessageRead') reads.push(frame.data);
    });
    ws.on('framereceived', ({ payload }) => {
      try {
        received.push(JSON.parse(String(payload)));
      } catch {
        // not a frame of ours
      }
    });
  });
  // the chat opens once the socket is signed in, as after a click in the list: what the page fetched
  // before that is asked again at the first connection, and the page counts would say so
  await page.goto(`${base}/chats/all`);
  for (let waited = 0; !sent.some((f) => f.event === 'Auth'); waited += 50) {
    if (waited > 15000) throw new Error('the page never signed its socket in');
    await page.waitForTimeout(50);
  }
  await page.evaluate((path) => {
    history.pushState({}, '', path);
    dispatchEvent(new PopStateEvent('popstate'));
  }, `/chats/all/chat/${chatId}`);
  await page.getByTestId('messages-list').waitFor();
  return { page, pages, reads, sent, received, errors, close: () => context.close() };
}


/** The id of `user`'s chat called `name`, from the backend's test surface. */
export async function chatIdByName(base: string, user: number | string, name: string): Promise<number> {
  const { chats } = (await fetch(`${base}/test/chats?user=${user}`).then((r) => r.json())) as { chats: { id: number; name: string }[] };
  const chat = chats.find((c) => c.name === name);
  if (!chat) throw new Error(`no chat «${name}» for user ${user}`);
  return chat.id;
}
