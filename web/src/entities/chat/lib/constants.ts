import type { ChatListName } from '../model/types';

export const chats_limit = 15;
/** Id of the chat-bot pseudo chat; no server chat can have it. */
export const chat_gtp_id = 0.1;

export const chatKeys = {
  chat: (chatId: number) => ['get-chat', chatId] as const,
  list: (name: ChatListName) => ['get-chats', name] as const,
  lists: () => ['get-chats'] as const,
  withUser: (userId: number) => ['get-chat-with-user', userId] as const,
  withEmployee: (employeeId: number) => ['get-chat-with-employee', employeeId] as const,
  search: (pathPart: string, text: string) => ['search-chats', pathPart, text] as const,
  files: (chatId: number, filesType: string) => ['get-chat-files', chatId, filesType] as const,
  totalPending: () => ['get-total-pending-messages'] as const,
};

export const companyListName = (companyId: number): ChatListName => `for-company/${companyId}`;
