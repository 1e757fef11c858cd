import type { QueryClient } from '@tanstack/react-query';

/**
 * The highest message id whose read mark this page has sent, per chat. A mark tells the server
 * that every older message is read too, so one at or below it says nothing new: the hover, the
 * first-unread line, the newest end coming into view, a list mounted again and a late answer of
 * the server all ask through here. Kept per query client, so that a page signed in anew starts empty.
 */
const sentBy = new WeakMap<QueryClient, Map<number, number>>();

function sentOf(qc: QueryClient): Map<number, number> {
  let sent = sentBy.get(qc);
  if (!sent) sentBy.set(qc, (sent = new Map()));
  return sent;
}

export const readMarks = {
  /** True when a mark for `messageId` is news for the server; it then counts as sent. */
  claim(qc: QueryClient, chatId: number, messageId: number): boolean {
    const sent = sentOf(qc);
    if (messageId <= (sent.get(chatId) ?? 0)) return false;
    sent.set(chatId, messageId);
    return true;
  },
  /** The chat was left (its listening ended, or it was opened anew): coming back tells the newest again. */
  forget(qc: QueryClient, chatId: number): void {
    sentOf(qc).delete(chatId);
  },
};
