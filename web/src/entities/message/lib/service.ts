import type { QueryClient } from '@tanstack/react-query';
import type { Chat } from '@/entities/chat';
import { editPages, filterOut, hasPages, mapWhere, pageItems, type PagedEntry } from '@/shared/lib/query-cache';
import { appSettings, showDesktopNotification } from './notify';
import { proxiedRecord } from '@/shared/lib/record-proxy';
import { messageProxy } from './proxy';
import { messageKeys, messages_limit } from './constants';
import { parkedMessages } from './parked';
import { searchResults } from './search-results';
import { liveEdit } from './live-edits';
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
/** The record a message proxy reads through to. */
export const recordOf = (m: MessageProxy): Message => proxiedRecord<Message>(m);

export function shouldNotify(switches: NotificationSwitches, isCompany: boolean): boolean {
  if (!switches.enableNotifications) return false;
  return !(isCompany && !switches.enableCompanyNotifications);
}

type MessagePage = PagedEntry<Message>['pages'][number];

/** What a displayed list was built from: its pages and the ids it holds (handed on to the list that extends it). */
type BuiltList = { pages: MessagePage[]; ids: Set<number> | null };
const builtLists = new WeakMap<MessageProxy[], BuiltList>();

/**
 * The list of `pages` from the list built of some of them, when those are the same pages with new
 * ones only before or after them; else null. Only the neighbour at the seam gets a new proxy.
 */
function extendList(pages: MessagePage[], previous: MessageProxy[], built: BuiltList): MessageProxy[] | null {
  const ids = built.ids;
  const old = built.pages;
  if (!ids || pages.length <= old.length) return null;
  const offset = old[0] === pages[0] ? 0 : pages.length - old.length;
  for (let i = 0; i < old.length; i++) if (pages[offset + i] !== old[i]) return null;
  const added = offset === 0 ? pages.slice(old.length) : pages.slice(0, offset);
  const fresh: Message[] = [];
  const own = new Set<number>();
  for (const page of added) {
    for (const m of pageItems(page)) {
      if (own.has(m.id)) continue;
      // a newer page that repeats a loaded message would move it: built anew
      if (ids.has(m.id)) {
        if (offset === 0) continue;
        return null;
      }
      own.add(m.id);
      fresh.push(m);
    }
  }
  // the ids go on with the new list; the old list can no longer be extended
  built.ids = null;
  own.forEach((id) => ids.add(id));
  const make = (message: Message, prevMessage?: Message, nextMessage?: Message) => messageProxy({ message, prevMessage, nextMessage })!;
  let list: MessageProxy[];
  if (!fresh.length) list = previous.slice();
  else if (offset === 0) {
    // older messages after the oldest loaded one, which gets its older neighbour
    const n = previous.length;
    const proxies = fresh.map((m, i) => make(m, fresh[i + 1], i > 0 ? fresh[i - 1] : n ? recordOf(previous[n - 1]) : undefined));
    list = n ? previous.slice(0, n - 1) : [];
    if (n) list.push(make(recordOf(previous[n - 1]), fresh[0], n > 1 ? recordOf(previous[n - 2]) : undefined));
    for (const p of proxies) list.push(p);
  } else {
    // newer messages before the newest loaded one, which gets its newer neighbour
    const n = previous.length;
    const last = fresh.length - 1;
    list = fresh.map((m, i) => make(m, i < last ? fresh[i + 1] : n ? recordOf(previous[0]) : undefined, fresh[i - 1]));
    if (n) list.push(make(recordOf(previous[0]), n > 1 ? recordOf(previous[1]) : undefined, fresh[last]));
    for (let i = 1; i < n; i++) list.push(previous[i]);
  }
  builtLists.set(list, { pages, ids });
  return list;
}

export class MessageService {
  /**
   * The displayed list of a `get-messages` entry: newest first, each id once, with neighbours.
   * Given the list built before, a message whose record and neighbours' records are the same keeps
   * its proxy, so that a new page or a read mark does not make every bubble new. Pages added at
   * either end of the pages the list was built from cost those pages alone.
   */
  getUpdatedList(value: PagedEntry<Message> | null | undefined, previous?: MessageProxy[]): MessageProxy[] {
    if (!value?.pages) return [];
    const built = previous ? builtLists.get(previous) : undefined;
    return (built && extendList(value.pages, previous!, built)) ?? this.buildList(value.pages, previous);
  }

  private buildList(pages: MessagePage[], previous?: MessageProxy[]): MessageProxy[] {
    const seen = new Set<number>();
    const messages: Message[] = [];
    for (const page of pages) {
      for (const m of pageItems(page)) {
        if (seen.has(m.id)) continue;
        seen.add(m.id);
        messages.push(m);
      }
    }
    const before = previous?.length ? previous.map(recordOf) : [];
    const at = new Map<Message, number>(before.map((r, j) => [r, j]));
    const list = messages.map((message, i) => {
      const j = at.get(message);
      if (j !== undefined && before[j + 1] === messages[i + 1] && before[j - 1] === messages[i - 1]) return previous![j];
      return messageProxy({ message, prevMessage: messages[i + 1], nextMessage: messages[i - 1] })!;
    });
    builtLists.set(list, { pages, ids: seen });
    return list;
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
    let settled: boolean | undefined;
    liveEdit(qc, input.chatId, () => {
      const now = this.settleMock(input, qc, failed);
      settled ??= now;
    });
    return !!settled;
  }

  private settleMock(input: UpdateMockInput, qc: QueryClient, failed: boolean): boolean {
    const key = messageKeys.messages(input.chatId);
    const confirmedId = !failed && input.id !== undefined ? Number(input.id) : null;
    const isPlaceholder = (m: Message) => !!m.isMock && !!m.sending && m.id === input.mockId;
    const settle = (m: Message): Message => ({
      ...m,
      id: confirmedId ?? m.id,
      sending: false,
      isMock: failed ? m.isMock : false,
      sendingError: failed,
      users_have_read: !failed && input.users_have_read ? input.users_have_read : m.users_have_read,
    });
    const value = qc.getQueryData<PagedEntry<Message>>(key);
    const present = (value?.pages ?? []).some((p) => pageItems(p).some(isPlaceholder));
    if (present)
      editPages<Message>(qc, key, (items) => {
        const kept =
          confirmedId === null ? items : filterOut(items, (m) => !m.isMock && Number(m.id) === confirmedId);
        return mapWhere(kept, isPlaceholder, settle);
      });
    // a copy held aside during a jump settles too, so that it never comes back as still sending
    let parked = false;
    parkedMessages.edit(input.chatId, (items) =>
      mapWhere(items, isPlaceholder, (m) => {
        parked = true;
        return settle(m);
      }),
    );
    return present || parked;
  }

  /** True while this page waits for the answer to a send of the same text in that chat. */
  hasPendingSend(qc: QueryClient, chatId: number, message: Pick<Message, 'text' | 'type'>): boolean {
    const value = qc.getQueryData<PagedEntry<Message>>(messageKeys.messages(chatId));
    return (value?.pages ?? []).some((p) =>
      pageItems(p).some((m) => !!m.isMock && !!m.sending && m.text === message.text && m.type === message.type),
    );
  }

  /** True while the newest loaded page of the entry is the chat's newest page. */
  isAtNewest(value: PagedEntry<Message> | null | undefined): boolean {
    if (!hasPages<Message>(value)) return true;
    const current = value.pages[0]?.data?.meta?.current_page;
    return current === undefined || current <= 1;
  }

  /** Holds aside the unconfirmed placeholders of the entry, so that a refetch from an older page keeps them. */
  parkUnsettled(qc: QueryClient, chatId: number): void {
    const value = qc.getQueryData<PagedEntry<Message>>(messageKeys.messages(chatId));
    if (!hasPages<Message>(value)) return;
    parkedMessages.add(chatId, value.pages.flatMap((p) => pageItems(p).filter((m) => !!m.isMock)));
  }

  /** Once the newest page is loaded again, puts the held-aside messages back in front of it. */
  unpark(qc: QueryClient, chatId: number): void {
    if (!parkedMessages.get(chatId).length) return;
    const value = qc.getQueryData<PagedEntry<Message>>(messageKeys.messages(chatId));
    if (!hasPages<Message>(value) || !this.isAtNewest(value)) return;
    this.prependMessages(qc, chatId, parkedMessages.take(chatId));
  }

  /** Makes the entry start again at the chat's newest page: one page, fetched anew. */
  showNewest(qc: QueryClient, chatId: number): Promise<void> {
    const key = messageKeys.messages(chatId);
    const value = qc.getQueryData<PagedEntry<Message>>(key);
    if (!hasPages<Message>(value) || this.isAtNewest(value)) return Promise.resolve();
    qc.setQueryData<PagedEntry<Message>>(key, { pages: [value.pages[0]], pageParams: [1] });
    return qc.refetchQueries({ queryKey: key, exact: true }).then(() => this.unpark(qc, chatId));
  }

  /**
   * Puts messages in front of the newest loaded page, leaving out ids the entry already holds. While the
   * loaded pages show an older stretch of the chat (after a jump), a new message does not belong there:
   * others' messages come with the newest page when it loads, and own placeholders are held aside
   * while the entry goes back to the newest page.
   */
  prependMessages(qc: QueryClient, chatId: number, messages: Message[]): void {
    liveEdit(qc, chatId, () => this.prependNow(qc, chatId, messages));
  }

  private prependNow(qc: QueryClient, chatId: number, messages: Message[]): void {
    const key = messageKeys.messages(chatId);
    const value = qc.getQueryData<PagedEntry<Message>>(key);
    if (!hasPages<Message>(value)) return;
    if (!this.isAtNewest(value)) {
      const own = messages.filter((m) => m.isMock);
      if (!own.length) return;
      parkedMessages.add(chatId, own);
      void this.showNewest(qc, chatId);
      return;
    }
    // ids compared as numbers: a frame may carry one as text
    const held = new Set(value.pages.flatMap((p) => pageItems(p).map((m) => Number(m.id))));
    const fresh = messages.filter((m) => !held.has(Number(m.id)));
    if (!fresh.length) return;
    editPages<Message>(qc, key, (items, i) => (i === 0 ? [...fresh, ...items] : items));
  }

  removeMessages(qc: QueryClient, chatId: number, ids: number[] | ((m: Message) => boolean)): void {
    const drop = typeof ids === 'function' ? ids : (m: Message) => ids.includes(m.id);
    liveEdit(qc, chatId, () => editPages<Message>(qc, messageKeys.messages(chatId), (items) => filterOut(items, drop)));
    searchResults.remove(qc, chatId, drop);
  }

  editMessages(qc: QueryClient, chatId: number, match: (m: Message) => boolean, change: (m: Message) => Message): void {
    liveEdit(qc, chatId, () => editPages<Message>(qc, messageKeys.messages(chatId), (items) => mapWhere(items, match, change)));
    searchResults.edit(qc, chatId, match, change);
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

  /** The results of a search entry: its pages in order, each id once, as it first came. */
  searchList(value: PagedEntry<Message> | null | undefined): MessageProxy[] {
    const seen = new Set<number>();
    const list: MessageProxy[] = [];
    for (const page of value?.pages ?? []) {
      for (const message of pageItems(page)) {
        if (seen.has(Number(message.id))) continue;
        seen.add(Number(message.id));
        list.push(messageProxy({ message })!);
      }
    }
    return list;
  }

  /**
   * Makes the chat's entry start at `page` and fetches it again from there (a refetch starts at the
   * first page parameter and fetches as many pages as were loaded); own placeholders come back once
   * the newest page is loaded again.
   */
  startAtPage(qc: QueryClient, chatId: number, page: number): Promise<void> {
    const key = messageKeys.messages(chatId);
    const value = qc.getQueryData<PagedEntry<Message>>(key);
    if (value?.pages.length) qc.setQueryData<PagedEntry<Message>>(key, { ...value, pageParams: [page, ...value.pageParams.slice(1)] });
    return qc.refetchQueries({ queryKey: key, exact: true }).then(() => this.unpark(qc, chatId));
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
