import { useZustand, type UseZustandTypes } from '@/shared/lib/store';

type Store = {
  /** The chat for which "ChatListenersUpdated" {"sub"} was last sent. */
  chatSubscription: number | null;
  /** True from the mount of a chat's message list until its first positioning. */
  initialOpenChat: boolean | null;
  /** Show the chat-bot card. */
  visibleChatGpt: boolean;
};

type Methods = { visibleChatGpt: { toggle: (value: boolean) => void } };

export const chatStore = useZustand<Store, Methods>({
  keys: ['chatSubscription', 'initialOpenChat', 'visibleChatGpt'],
  default: { visibleChatGpt: true },
  methods: {
    visibleChatGpt: (use) => ({ toggle: (value: boolean) => use().updater({ visibleChatGpt: value }) }),
  },
  forStorage: { storageName: 'chats_storage', keys: ['visibleChatGpt'] },
});

export type ChatStoreTypes = UseZustandTypes.StoreTypes<Store, Methods>;
