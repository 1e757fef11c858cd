import type { MediaContentType } from '../model/types';

export const messages_limit = 30;

export const messageDictionaries: { mediaContent: Record<MediaContentType, string> } = {
  mediaContent: {
    images: 'фото',
    videos: 'видео',
    audios: 'аудио',
    documents: 'файл',
    voices: 'аудио',
    'text-images': 'фото',
  },
};

export const messageKeys = {
  messages: (chatId: number) => ['get-messages', chatId] as const,
  allMessages: () => ['get-messages'] as const,
  search: (chatId: number, text: string) => ['search-messages', chatId, text] as const,
  chatSearches: (chatId: number) => ['search-messages', chatId] as const,
  allSearches: () => ['search-messages'] as const,
  order: (chatId: number, messageId: number) => ['get-message-order', chatId, messageId] as const,
  audioPosition: (audioId: number, chatId: number) => ['get-audio-position', audioId, chatId] as const,
  audios: (chatId: number) => ['get-audios', chatId] as const,
};

/** Delays of the typing notices, shared by the whole page. */
export const typingDelays = { send: 2000, show: 1000, clear: 3000 };
