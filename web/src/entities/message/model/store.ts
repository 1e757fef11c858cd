import { useZustand, type UseZustandTypes } from '@/shared/lib/store';
import type {
  DownloadFile,
  FilesToSend,
  FilesToSendKind,
  ForwardMessages,
  Message,
  MessageProxy,
  MessageWithChatGpt,
  PickedFile,
} from './types';

type Store = {
  replyMessage: MessageProxy | null;
  editMessage: MessageProxy | null;
  messagesForDelete: MessageProxy[] | null;
  forwardMessages: ForwardMessages | null;
  highlightedMessages: MessageProxy[];
  voiceRecordingInProgress: boolean | null;
  visibleSearchMessages: boolean | null;
  initialPage: number | null;
  foundMessage: Message | null;
  goDownList: boolean | null;
  isFileDrag: boolean | null;
  openForwardMessageModal: boolean | null;
  menuMessageId: number | null;
  lastMessageWithChatGpt: MessageWithChatGpt | null;
  downloadFile: DownloadFile | null;
  filesToSend: FilesToSend;
};

type Methods = {
  highlightedMessages: { pushOrDelete: (message: MessageProxy) => void };
  filesToSend: {
    add: (input: { type: FilesToSendKind; files: PickedFile[] }) => void;
    deleteById: (input: { type: FilesToSendKind; id: number }) => void;
    replaceById: (input: { type: FilesToSendKind; id: number; file: globalThis.File; url: string }) => void;
  };
};

export const messageStore = useZustand<Store, Methods>({
  keys: [
    'replyMessage',
    'editMessage',
    'messagesForDelete',
    'forwardMessages',
    'highlightedMessages',
    'voiceRecordingInProgress',
    'visibleSearchMessages',
    'initialPage',
    'foundMessage',
    'goDownList',
    'isFileDrag',
    'openForwardMessageModal',
    'menuMessageId',
    'lastMessageWithChatGpt',
    'downloadFile',
    'filesToSend',
  ],
  default: { highlightedMessages: [], filesToSend: {} },
  methods: {
    highlightedMessages: (use) => ({
      pushOrDelete: (message) => {
        const current = use().state.highlightedMessages.value ?? [];
        const next = current.some((m) => m.id === message.id)
          ? current.filter((m) => m.id !== message.id)
          : [...current, message];
        use().updater({ highlightedMessages: next });
      },
    }),
    filesToSend: (use) => {
      const current = () => use().state.filesToSend.value ?? {};
      const put = (type: FilesToSendKind, list: PickedFile[]) =>
        use().updater({ filesToSend: { ...current(), [type]: list } });
      return {
        add: ({ type, files }) => put(type, [...files, ...(current()[type] ?? [])]),
        deleteById: ({ type, id }) => put(type, (current()[type] ?? []).filter((f) => f.id !== id)),
        replaceById: ({ type, id, file, url }) =>
          put(
            type,
            (current()[type] ?? []).map((f) => (f.id === id ? { ...f, file, fileUrl: url } : f)),
          ),
      };
    },
  },
  forStorage: { storageName: 'message_storage', keys: ['lastMessageWithChatGpt'] },
});

export type MessageStoreTypes = UseZustandTypes.StoreTypes<Store, Methods>;
