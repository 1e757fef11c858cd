import type { QueryClient } from '@tanstack/react-query';
import { hasPages, filterOut, mapWhere, withEditedPages, type PagedEntry } from '@/shared/lib/query-cache';
import { messageKeys } from './constants';
import type { Message } from '../model/types';

function editEach(qc: QueryClient, chatId: number | null, edit: (items: Message[]) => Message[]) {
  for (const [key, value] of qc.getQueriesData<PagedEntry<Message>>({ queryKey: chatId === null ? messageKeys.allSearches() : messageKeys.chatSearches(chatId) })) {
    if (!hasPages<Message>(value)) continue;
    const next = withEditedPages(value, edit);
    if (next !== value) qc.setQueryData(key, next);
  }
}

/**
 * The cached search results of a chat, kept in step with its messages: an edit or a deletion shows in
 * an open search at once, and the server's answer for each search text is asked for again.
 */
export const searchResults = {
  edit(qc: QueryClient, chatId: number, match: (m: Message) => boolean, change: (m: Message) => Message): void {
    editEach(qc, chatId, (items) => mapWhere(items, match, change));
  },
  /** Without a chat id, from the searches of every chat. */
  remove(qc: QueryClient, chatId: number | null, drop: (m: Message) => boolean): void {
    editEach(qc, chatId, (items) => filterOut(items, drop));
  },
  /** An edited text may match other searches now, or no longer match this one. */
  refresh(qc: QueryClient, chatId: number): Promise<void> {
    return qc.invalidateQueries({ queryKey: messageKeys.chatSearches(chatId) });
  },
};
