import type { QueryClient } from '@tanstack/react-query';
import { editPages, hasPages, pageItems, type PagedEntry } from '@/shared/lib/query-cache';
import { messageKeys } from './constants';
import { messageKey } from './mock';
import type { Message } from '../model/types';

// Texts whose send failed, per chat, newest first: they stay until the user sends them again or
// discards them, whatever refetches the chat's messages meanwhile.
const failed = new Map<number, Message[]>();

/** What changed among the failed texts, for whoever keeps them beyond the page's life. */
export type FailedChange = { added: Message; chatId: number } | { removed: string; chatId: number };
const watchers = new Set<(change: FailedChange) => void>();
const tell = (change: FailedChange) => watchers.forEach((w) => w(change));

export const failedSends = {
  list: (chatId: number): Message[] => failed.get(Number(chatId)) ?? [],
  add(chatId: number, message: Message) {
    const rest = failedSends.list(chatId).filter((m) => messageKey(m) !== messageKey(message));
    failed.set(Number(chatId), [message, ...rest]);
    tell({ added: message, chatId: Number(chatId) });
  },
  /** Takes one out; gives it back, or undefined when it was not there. */
  take(chatId: number, key: string): Message | undefined {
    const list = failedSends.list(chatId);
    const found = list.find((m) => messageKey(m) === key);
    if (found) {
      failed.set(Number(chatId), list.filter((m) => m !== found));
      tell({ removed: key, chatId: Number(chatId) });
    }
    return found;
  },
  clear: () => failed.clear(),
  /** Calls `watcher` with every change from now on; returns the unsubscribe. */
  watch(watcher: (change: FailedChange) => void): () => void {
    watchers.add(watcher);
    return () => watchers.delete(watcher);
  },
};

/** True when the entry's first page is the chat's newest (a jump to old messages holds other pages). */
function holdsNewest(value: PagedEntry<Message>): boolean {
  const page = value.pages[0]?.data?.meta?.current_page;
  return page === undefined || Number(page) <= 1;
}

/** Puts the chat's failed texts at the newest end of its cached messages, once each. */
export function restoreFailedSends(qc: QueryClient, chatId: number): void {
  const list = failedSends.list(chatId);
  if (!list.length) return;
  const key = messageKeys.messages(Number(chatId));
  const value = qc.getQueryData<PagedEntry<Message>>(key);
  if (!hasPages<Message>(value) || !holdsNewest(value)) return;
  const wanted = new Set(list.map(messageKey));
  const head = pageItems(value.pages[0]).slice(0, list.length);
  if (head.length === list.length && head.every((m, i) => messageKey(m) === messageKey(list[i]))) return;
  editPages<Message>(qc, key, (items, i) => {
    const rest = items.filter((m) => !wanted.has(messageKey(m)));
    return i === 0 ? [...list, ...rest] : rest.length === items.length ? items : rest;
  });
}

/** Keeps failed texts in every refetched message list of the page; returns the unsubscribe. */
export function keepFailedSends(qc: QueryClient): () => void {
  return qc.getQueryCache().subscribe((event) => {
    if (event.type !== 'updated' || event.action.type !== 'success') return;
    const [name, chatId] = event.query.queryKey as unknown[];
    if (name === messageKeys.allMessages()[0] && typeof chatId === 'number') restoreFailedSends(qc, chatId);
  });
}
