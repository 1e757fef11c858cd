export { ChatsList } from './chats-list';
export { tabRoute, botCardText } from './chats-list/lib';
export { Chat } from './chat';
export { ChatHeader } from './chat-header';
export type { ChatHeaderProps } from './chat-header';
export { HighlightedMessages } from './highlighted-messages';
export { ChatGpt, ChatGptModal } from './chat-gpt';
