import type { QueryClient } from '@tanstack/react-query';
import { employeeProxy } from '@/entities/company';
import { userProxy, type User } from '@/entities/user';
import { chatProxy } from './proxy';
import { viewerAccess } from './core-access';
import { chatKeys, companyListName } from './constants';
import { editPages, editSingle, filterOut, hasPages, mapWhere, pageItems } from './cache';
import type { Chat, ChatListName, ChatProxy, PagedEntry } from '../model/types';

type ChatStep = (chats: Chat[], listName: ChatListName) => Chat[];

const LIST_PREFIX = 'for-company/';

/** Names of the chat lists held in the cache now, with pages. */
function cachedListNames(qc: QueryClient): ChatListName[] {
  return qc
    .getQueriesData<PagedEntry<Chat>>({ queryKey: chatKeys.lists() })
    .filter(([key, value]) => key.length === 2 && typeof key[1] === 'string' && hasPages(value))
    .map(([key]) => key[1] as ChatListName);
}

function getOpenChatIdFromPath(pathname: string): number | null {
  const segments = pathname.split('/');
  const at = segments.indexOf('chat');
  if (at < 0 || at + 1 >= segments.length) return null;
  const id = Number(segments[at + 1]);
  return Number.isFinite(id) && id !== 0 ? id : null;
}

export const chatService = {
  getUpdatedChatsList(value: PagedEntry<Chat> | undefined | null): ChatProxy[] | null {
    if (!value?.pages) return null;
    const seen = new Set<number>();
    const list: ChatProxy[] = [];
    for (const page of value.pages) {
      for (const chat of pageItems(page)) {
        if (seen.has(chat.id)) continue;
        seen.add(chat.id);
        list.push(chatProxy(chat)!);
      }
    }
    return list;
  },

  /** The chat open in this window, read from the window's path only. */
  getOpenChatId(pathname: string = typeof window !== 'undefined' ? window.location.pathname : ''): number | null {
    return getOpenChatIdFromPath(pathname);
  },

  getMembersWithoutMe(chat: Chat | null | undefined): User[] | null {
    if (!chat) return null;
    const viewerId = viewerAccess.getViewerId();
    const users = !chat.company_id
      ? chat.members ?? []
      : (chat.employee_members ?? []).flatMap((e) => (e.user ? [e.user] : []));
    return users.filter((u) => u.id !== viewerId);
  },

  getMembersIdsWithoutMe(chat: Chat | null | undefined): number[] | null {
    return chatService.getMembersWithoutMe(chat)?.map((u) => u.id) ?? null;
  },

  getMemberNameByUserId(chat: Chat | null | undefined, userId: number): string {
    if (!chat) return '';
    const viewerId = viewerAccess.getViewerId();
    if (!chat.company_id) {
      const member = chat.members?.find((m) => m.id === userId);
      if (!member) return '';
      if (member.id === viewerId) return 'Вы';
      return userProxy(member)?.full_name ?? '';
    }
    const employee = chat.employee_members?.find((e) => e.user?.id === userId);
    if (!employee) return '';
    if (userId === viewerId) return 'Вы';
    return employeeProxy(employee)?.full_name ?? '';
  },

  /** Runs `step` over every page of "all", "personal" and, with a company id, that company's list. */
  forEachChats(qc: QueryClient, companyId: number | null | undefined, step: ChatStep): void {
    const names: ChatListName[] = ['all', 'personal'];
    if (companyId) names.push(companyListName(companyId));
    for (const name of names) editPages<Chat>(qc, chatKeys.list(name), (chats) => step(chats, name));
  },

  /** Runs `step` over every cached chat list, each company's included. */
  forEveryChatList(qc: QueryClient, step: ChatStep): void {
    for (const name of cachedListNames(qc)) editPages<Chat>(qc, chatKeys.list(name), (chats) => step(chats, name));
  },

  /** Changes the chat with that id wherever it is cached: in every list and in its own entry. */
  updateChatEverywhere(qc: QueryClient, chatId: number, change: (chat: Chat) => Chat): void {
    chatService.forEveryChatList(qc, (chats) => mapWhere(chats, (c) => c.id === chatId, change));
    editSingle<Chat>(qc, chatKeys.chat(chatId), change);
  },

  /** Changes the cached `get-chat` entry of that chat only. */
  editChat(qc: QueryClient, chatId: number, change: (chat: Chat) => Chat): void {
    editSingle<Chat>(qc, chatKeys.chat(chatId), change);
  },

  removeChatFromLists(qc: QueryClient, chatId: number): void {
    chatService.forEveryChatList(qc, (chats) => filterOut(chats, (c) => c.id === chatId));
  },

  /** Takes the chat out of the page where it stands and puts it in front of each list's first page. */
  moveChatToFront(qc: QueryClient, chatId: number): void {
    for (const name of cachedListNames(qc)) {
      const value = qc.getQueryData<PagedEntry<Chat>>(chatKeys.list(name));
      if (!hasPages<Chat>(value)) continue;
      let found: Chat | undefined;
      for (const page of value.pages) found ??= pageItems(page).find((c) => c.id === chatId);
      if (!found || pageItems(value.pages[0])[0]?.id === chatId) continue;
      const chat = found;
      editPages<Chat>(qc, chatKeys.list(name), (chats, i) => {
        const rest = filterOut(chats, (c) => c.id === chatId);
        return i === 0 ? [chat, ...rest] : rest;
      });
    }
  },

  /** Puts a new chat first on the first page of the named lists, once. */
  putChatFirst(qc: QueryClient, chat: Chat, names: ChatListName[]): void {
    for (const name of names) {
      editPages<Chat>(qc, chatKeys.list(name), (chats, i) => {
        const rest = filterOut(chats, (c) => c.id === chat.id);
        return i === 0 ? [chat, ...rest] : rest;
      });
    }
  },

  invalidateChatLists(qc: QueryClient, names?: ChatListName[]): Promise<void> {
    if (!names) return qc.invalidateQueries({ queryKey: chatKeys.lists() });
    return Promise.all(names.map((n) => qc.invalidateQueries({ queryKey: chatKeys.list(n), exact: true }))).then(
      () => undefined,
    );
  },

  isCompanyList: (name: string) => name.startsWith(LIST_PREFIX),
};

export type ChatService = typeof chatService;
