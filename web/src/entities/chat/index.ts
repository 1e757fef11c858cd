export { chatApi, chatQueries, chatActions, searchPathPart } from './model/api';
export type { SearchChatInput, CreatePersonalChatInput, CreateCompanyChatInput, ChatRef } from './model/api';
export { chatStore } from './model/store';
export type { ChatStoreTypes } from './model/store';
export { chatGateway } from './model/gateway';
export { chatProxy } from './lib/proxy';
export { useChatsTabsAndLists } from './lib/hooks';
export type { UseChatsTabsAndListsReturnType, ChatTab } from './lib/hooks';
export { chatService } from './lib/service';
export type { ChatService } from './lib/service';
export { chats_limit, chat_gtp_id, chatKeys, companyListName } from './lib/constants';
export type {
  Chat,
  ChatProxy,
  ChatProxyDerived,
  ChatListName,
  ChatsTypes,
  ChatRole,
  ChatCall,
  ChatFilesType,
  ChatTabPayload,
  CurrentShortMember,
  TotalPendingMessages,
  ResponseRecord,
  PageEnvelope,
  PagedEntry,
} from './model/types';
export { mockChat, chatGptAvatar, chatGptName, chatGptCardVisible } from './lib/chat-gpt';
export * from './ui';
