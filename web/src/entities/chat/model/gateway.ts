import type { QueryClient } from '@tanstack/react-query';
import { chatService } from '../lib/service';
import { chatKeys, companyListName } from '../lib/constants';
import type { Chat, ChatListName, SocketFrame } from './types';

type Navigate = (to: string) => void;

/** Socket handler of the chat area: runs for every incoming frame, after the message handler. */
export function chatGateway(frame: SocketFrame | null | undefined, qc: QueryClient, navigate?: Navigate): void {
  if (!frame || typeof frame !== 'object') return;
  const data = frame.data ?? {};
  switch (frame.event) {
    case 'ChatUpdated': {
      void chatService.invalidateChatLists(qc);
      const values = (data.updated_values ?? {}) as Partial<Chat>;
      chatService.editChat(qc, Number(data.chat_id), (chat) => ({ ...chat, ...values }));
      break;
    }
    case 'ChatCreated': {
      const chat = data.chat as Chat | undefined;
      const names: ChatListName[] = ['all', 'personal'];
      if (chat?.company_id) names.push(companyListName(chat.company_id));
      void chatService.invalidateChatLists(qc, names);
      break;
    }
    case 'ChatDeleted': {
      const chatId = Number(data.chat_id);
      chatService.removeChatFromLists(qc, chatId);
      if (chatService.getOpenChatId() === chatId) navigate?.('/chats');
      break;
    }
    case 'ChatMembersDeleted':
    case 'ChatMembersCreated':
      void qc.invalidateQueries({ queryKey: chatKeys.chat(Number(data.chat_id)), exact: true });
      break;
    default:
      break;
  }
}
