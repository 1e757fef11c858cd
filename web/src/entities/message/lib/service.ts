import type { QueryClient } from '@tanstack/react-query';
import type { Chat } from '@/entities/chat';
import { editPages, filterOut, hasPages, mapWhere, pageItems, type PagedEntry } from '@/shared/lib/query-cache';
import { appSettings, showDesktopNotification } from './notify';
import { messageProxy } from './proxy';
import { messageKeys, messages_limit } from './constants';
import type { Message, MessageProxy, MessageType } from '../model/types';

export type NotificationSwitches = { enableNotifications: boolean; enableCompanyNotifications: boolean };

export type UpdateMockInput = {
  chatId: number;
  /** The local id of the placeholder this answer belongs to. */
  mockId: number;
  filesType?: MessageType;
  id?: number;
  users_have_read?: number[];
};

/** The notification rule: the main switch, and for messages of company employees the company switch too. */
export function shouldNotify(switches: NotificationSwitches, isCompany: boolean): boolean {
  if (!switches.enableNotifications) return false;
  return !(isCompany && !switches.enableCompanyNotifications);
}

export class MessageService {
  /** The displayed list of a `get-messages` entry: newest first, each id once, with neighbours. */
  getUpdatedList(value: PagedEntry<Message> | null | undefined): MessageProxy[] {
    if (!value?.pages) return [];
    const seen = new Set<number>();
    const messages: Message[] = [];
    for (const page of value.pages) {
      for (const m of pageItems(page)) {
        if (seen.has(m.id)) continue;
        seen.add(m.id);
        messages.push(m);
      }
    }
    return messages.map(
      (message, i) => messageProxy({ message, prevMessage: messages[i + 1], nextMessage: messages[i - 1] })!,
    );
  }

  /** The page a chat opens at: the one that holds its oldest unread message. */
  getInitialPage(chat: Pick<Chat, 'pending_messages_count'> | null | undefined): number | undefined {
    if (!chat) return undefined;
    const pending = chat.pending_messages_count ?? 0;
    if (pending <= 0) return 1;
    return Math.ceil(pending / messages_limit);
  }

  notification(title: string, body: string, isCompany: boolean): void {
    if (shouldNotify(appSettings(), isCompany)) showDesktopNotification(title, body);
  }

  /**
   * Settles the placeholder of one request: confirmed with the server's id and readers, or failed.
   * A copy of the confirmed message that a socket frame brought in first is dropped, so the
   * placeholder (with its key and place) is the one that stays.
   */
  updateMockMessage(input: UpdateMockInput, qc: QueryClient, failed: boolean): boolean {
    const key = messageKeys.messages(input.chatId);
    const confirmedId = !failed && input.id !== undefined ? Number(input.id) : null;
    const isPlaceholder = (m: Message) => !!m.isMock && !!m.sending && m.id === input.mockId;
    const value = qc.getQueryData<PagedEntry<Message>>(key);
    const present = (value?.pages ?? []).some((p) => pageItems(p).some(isPlaceholder));
    if (!present) return false;
    editPages<Message>(qc, key, (items) => {
      const kept =
        confirmedId === null ? items : filterOut(items, (m) => !m.isMock && Number(m.id) === confirmedId);
      return mapWhere(kept, isPlaceholder, (m) => ({
        ...m,
        id: confirmedId ?? m.id,
        sending: false,
        isMock: failed ? m.isMock : false,
        sendingError: failed,
        users_have_read: !failed && input.users_have_read ? input.users_have_read : m.users_have_read,
      }));
    });
    return true;
  }

  /** True while this page waits for the answer to a send of the same text in that chat. */
  hasPendingSend(qc: QueryClient, chatId: number, message: Pick<Message, 'text' | 'type'>): boolean {
    const value = qc.getQueryData<PagedEntry<Message>>(messageKeys.messages(chatId));
    return (value?.pages ?? []).some((p) =>
      pageItems(p).some((m) => !!m.isMock && !!m.sending && m.text === message.text && m.type === message.type),
    );
  }

  /** Puts messages in front of the newest loaded page, leaving out ids the entry already holds. */
  prependMessages(qc: QueryClient, chatId: number, messages: Message[]): void {
    const key = messageKeys.messages(chatId);
    const value = qc.getQueryData<PagedEntry<Message>>(key);
    if (!hasPages<Message>(value)) return;
    // ids compared as numbers: a frame may carry one as text
    const held = new Set(value.pages.flatMap((p) => pageItems(p).map((m) => Number(m.id))));
    const fresh = messages.filter((m) => !held.has(Number(m.id)));
    if (!fresh.length) return;
    editPages<Message>(qc, key, (items, i) => (i === 0 ? [...fresh, ...items] : items));
  }

  removeMessages(qc: QueryClient, chatId: number, ids: number[] | ((m: Message) => boolean)): void {
    const drop = typeof ids === 'function' ? ids : (m: Message) => ids.includes(m.id);
    editPages<Message>(qc, messageKeys.messages(chatId), (items) => filterOut(items, drop));
  }

  editMessages(qc: QueryClient, chatId: number, match: (m: Message) => boolean, change: (m: Message) => Message): void {
    editPages<Message>(qc, messageKeys.messages(chatId), (items) => mapWhere(items, match, change));
  }

  editPagesOf(qc: QueryClient, chatId: number, edit: (items: Message[], pageIndex: number) => Message[]): void {
    editPages<Message>(qc, messageKeys.messages(chatId), edit);
  }

  findMessage(qc: QueryClient, chatId: number, messageId: number): Message | undefined {
    const value = qc.getQueryData<PagedEntry<Message>>(messageKeys.messages(chatId));
    for (const page of value?.pages ?? []) {
      const found = pageItems(page).find((m) => m.id === messageId);
      if (found) return found;
    }
    return undefined;
  }

  /** Where the messages with those ids stand now: page index and record. */
  locateMessages(qc: QueryClient, chatId: number, ids: number[]): { page: number; message: Message }[] {
    const value = qc.getQueryData<PagedEntry<Message>>(messageKeys.messages(chatId));
    const wanted = new Set(ids);
    return (value?.pages ?? []).flatMap((page, i) =>
      pageItems(page)
        .filter((m) => wanted.has(m.id))
        .map((message) => ({ page: i, message })),
    );
  }

  /** Chat ids of every cached message entry with pages. */
  cachedMessageChats(qc: QueryClient): number[] {
    return qc
      .getQueriesData<PagedEntry<Message>>({ queryKey: messageKeys.allMessages() })
      .filter(([key, value]) => typeof key[1] === 'number' && hasPages(value))
      .map(([key]) => key[1] as number);
  }
}

export const messageService = new MessageService();
