import type { QueryClient } from '@tanstack/react-query';
import { chatKeys, chatService, type Chat, type TotalPendingMessages } from '@/entities/chat';
import { viewerAccess } from '@/entities/viewer';
import { editSingle } from '@/shared/lib/query-cache';
import type { SocketFrame } from '@/shared/hooks/use-web-socket';
import { messageService } from '../lib/service';
import { messageProxy } from '../lib/proxy';
import { messageKeys } from '../lib/constants';
import { searchResults } from '../lib/search-results';
import { clearTypingOfChat, handleIncomingTyping } from '../lib/typing';
import type {
  LastMessageUpdatedData,
  Message,
  MessageCreatedData,
  MessageReadData,
  MessagesDeletedData,
  MessageUpdatedData,
  TypingData,
} from './types';

function setTotal(qc: QueryClient, total: number | undefined) {
  if (typeof total !== 'number') return;
  editSingle<TotalPendingMessages>(qc, chatKeys.totalPending(), (t) =>
    t.total_pending_messages_count === total ? t : { ...t, total_pending_messages_count: total },
  );
}

function onMessageCreated(qc: QueryClient, { message, extra_info: info }: MessageCreatedData) {
  if (!message) return;
  const chatId = Number(message.chat_id);
  if (!info.is_read && !info.muted) {
    const proxy = messageProxy({ message })!;
    const title = `Новое сообщение от ${info.contact_name || proxy.authorName}`;
    messageService.notification(title, proxy.action, !!message.author_employee);
  }
  // Every window adds it once, the session's other windows included; the window that sent it
  // already shows its placeholder, which the answer confirms.
  const fromThisSession = info.written_from_session_id != null && info.written_from_session_id === viewerAccess.getSessionId();
  if (!(fromThisSession && messageService.hasPendingSend(qc, chatId, message))) {
    messageService.prependMessages(qc, chatId, [{ ...message, is_read: info.is_read }]);
  }
  // a chat opened later starts at its real first unread message
  if (!info.is_read) {
    chatService.editChat(qc, chatId, (chat) =>
      Number(chat.last_message?.id) === Number(message.id)
        ? chat
        : { ...chat, pending_messages_count: (chat.pending_messages_count ?? 0) + 1, last_message: message },
    );
  }
  void chatService.invalidateChatLists(qc);
  clearTypingOfChat(qc, chatId);
  if (!info.is_read) setTotal(qc, info.total_pending_messages_count);
}

/**
 * The message with one more reader. Its author never counts: the server tells a reader's own sockets
 * of her mark too, and a mark on one's own message would show the double tick nobody earned.
 */
export const withReader = (m: Message, readerId: number): Message =>
  Number((m.author as { id?: number } | undefined)?.id) === Number(readerId) || (m.users_have_read ?? []).includes(readerId)
    ? m
    : { ...m, users_have_read: [...(m.users_have_read ?? []), readerId] };

function onMessageRead(qc: QueryClient, data: MessageReadData) {
  const chatId = Number(data.chat_id);
  const count = data.extra_info?.chat_pending_messages_count;
  chatService.updateChatEverywhere(qc, chatId, (chat: Chat) => {
    let next = chat;
    if (typeof count === 'number' && chat.pending_messages_count !== count) next = { ...next, pending_messages_count: count };
    if (chat.last_message && chat.last_message.id === data.message_id) {
      const last = withReader(chat.last_message, data.read_user_id);
      if (last !== chat.last_message) next = { ...next, last_message: last };
    }
    return next;
  });
  setTotal(qc, data.extra_info?.total_pending_messages_count);
  messageService.editMessages(qc, chatId, (m) => m.id === data.message_id, (m) => withReader(m, data.read_user_id));
}

/** Deleted messages may have been unread: the frame brings the new counts, as a read does. */
function applyUnreadCounts(qc: QueryClient, data: MessagesDeletedData) {
  const count = data.extra_info?.chat_pending_messages_count;
  if (data.chat_id != null && typeof count === 'number') {
    chatService.updateChatEverywhere(qc, Number(data.chat_id), (chat: Chat) =>
      chat.pending_messages_count === count ? chat : { ...chat, pending_messages_count: count },
    );
  }
  setTotal(qc, data.extra_info?.total_pending_messages_count);
}

/** Socket handler of the message area: runs first for every incoming frame. */
export function messageGateway(frame: SocketFrame | null | undefined, qc: QueryClient): void {
  if (!frame || typeof frame !== 'object') return;
  const data = frame.data ?? {};
  switch (frame.event) {
    case 'MessageCreated':
      onMessageCreated(qc, data as MessageCreatedData);
      break;
    case 'MessageRead':
      onMessageRead(qc, data as MessageReadData);
      break;
    case 'MessagesDeleted': {
      const ids = (data as MessagesDeletedData).messageIds ?? [];
      for (const chatId of messageService.cachedMessageChats(qc)) messageService.removeMessages(qc, chatId, ids);
      // also where the chat's messages are not cached, the frame naming no chat
      searchResults.remove(qc, null, (m) => ids.includes(m.id));
      applyUnreadCounts(qc, data as MessagesDeletedData);
      break;
    }
    case 'MessageUpdated': {
      const chatId = Number((data as MessageUpdatedData).chat_id);
      void qc.invalidateQueries({ queryKey: messageKeys.messages(chatId), exact: true });
      void searchResults.refresh(qc, chatId);
      break;
    }
    case 'LastMessageUpdated': {
      const { chat_id, extra_info } = data as LastMessageUpdatedData;
      const last = extra_info?.last_message ?? null;
      chatService.forEveryChatList(qc, (chats) =>
        chats.some((c) => c.id === Number(chat_id))
          ? chats.map((c) => (c.id === Number(chat_id) ? { ...c, last_message: last } : c))
          : chats,
      );
      break;
    }
    case 'Typing':
      handleIncomingTyping(qc, data as TypingData);
      break;
    default:
      break;
  }
}
