import type { Employee, EmployeeProxy } from '@/entities/company';
import type { User, UserProxy } from '@/entities/user';

export type MessageType = 'text' | 'images' | 'videos' | 'audios' | 'voices' | 'documents' | 'system' | 'text-images';

export type MediaContentType = 'images' | 'videos' | 'audios' | 'documents' | 'voices' | 'text-images';

export type File = {
  id: number;
  url: string;
  name: string;
  extension?: string;
  size?: number;
  created_at?: string;
  updated_at?: string;
  user_id?: number;
  chat_id?: number;
  /** a picture's size in pixels, when the server knows it */
  width?: number;
  height?: number;
};

export type Message = {
  id: number;
  chat_id: number;
  text: string;
  type: MessageType;
  author: User | Record<string, never>;
  author_employee?: Employee | null;
  files?: File[] | null;
  is_read: boolean;
  users_have_read: number[];
  created_at: string;
  is_edited?: boolean;
  reply_to_message?: Message | null;
  forwarded_from_message?: Message | null;
  reactions?: Record<string, unknown>;
  in_page?: number;
  /** Client only, placeholders: shown before the backend has confirmed it. */
  isMock?: boolean;
  isMy?: boolean;
  sending?: boolean;
  sendingError?: boolean;
  /**
   * Client only: a key that stays the same from a placeholder's send to its confirmation (its
   * id changes then). Lists key their rows by `messageKey`, which falls back to the id.
   */
  key?: string;
  /** Client only: a piece of a long text, with the other pieces of that text (sent and kept in order). */
  series?: TextSeries;
};

/** Which long text a piece belongs to, and where in it it stands. */
export type TextSeries = { id: string; piece: number };

export type MessageProxyDerived = {
  isMy: boolean;
  firstMessageInBlock: boolean;
  lastMessageInBlock: boolean;
  replyProxy: MessageProxy | null;
  proxy_forwarded_from_message: MessageProxy | null;
  action: string;
  authorName: string;
  authorAvatar: string;
  date: string;
  isFirstUnread: boolean;
  firstOfDay: string;
  systemMessages: string[];
  authorProxy: UserProxy | null;
  authorEmployeeProxy: EmployeeProxy | null;
};

export type MessageProxy = Message & Readonly<MessageProxyDerived>;

export type MessageProxyInput = { prevMessage?: Message | null; message: Message; nextMessage?: Message | null };

export type ForwardMessages = {
  fromChatName: string;
  toChatId: number | null;
  messages: MessageProxy[];
  redirect: boolean;
  filesIds?: number[];
};

export type PickedFile = {
  id: number;
  file: globalThis.File;
  fileUrl: string;
  name: string;
  size: number;
  album?: { artist?: string; title?: string; coverUrl?: string; [k: string]: unknown };
  previewUrl?: string;
};

export type FilesToSendKind = 'image' | 'video' | 'audio' | 'document';
export type FilesToSend = { [K in FilesToSendKind]?: PickedFile[] };

export type MessageWithChatGpt = { id?: string; role: 'user' | 'assistant'; content: string };

export type DownloadFile = { fileType: MediaContentType; callback: () => void };

// Frames of the socket.
export type MessageCreatedData = {
  message: Message;
  extra_info: {
    is_read: boolean;
    muted: boolean;
    contact_name?: string | null;
    written_from_session_id?: string | null;
    total_pending_messages_count: number;
  };
};
export type MessageReadData = {
  chat_id: number;
  message_id: number;
  read_user_id: number;
  extra_info: { chat_pending_messages_count: number; total_pending_messages_count: number };
};
export type MessagesDeletedData = {
  messageIds: number[];
  chat_id?: number;
  extra_info?: { chat_pending_messages_count?: number; total_pending_messages_count?: number };
};
export type MessageUpdatedData = { chat_id: number };
export type LastMessageUpdatedData = { chat_id: number; extra_info: { last_message: Message | null } };
export type TypingData = { chat_id: number; user_id: number; extra_info?: { contact_name?: string | null } };
