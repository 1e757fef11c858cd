import type { QueryClient } from '@tanstack/react-query';
import { useThrottle } from '@/shared/hooks/use-throttle';
import { chatService, type Chat } from '@/entities/chat';
import { viewerAccess } from '@/entities/viewer';
import { typingDelays } from './constants';
import type { TypingData } from '../model/types';

export function typingLine(name: string | null | undefined, isGroup: boolean): string {
  if (!name) return '';
  return isGroup ? `${name} печатает...` : 'печатает...';
}

function writeTyping(qc: QueryClient, chatId: number, name: string | null | undefined) {
  chatService.updateChatEverywhere(qc, chatId, (chat: Chat) => {
    const typing = typingLine(name, !!chat.is_group);
    return chat.typing === typing || (!chat.typing && !typing) ? chat : { ...chat, typing };
  });
}

// One window for the whole page: a frame that passes it is shown, every other frame is dropped.
const [passShowWindow] = useThrottle(() => true, typingDelays.show);
const clearTimers = new Map<number, ReturnType<typeof setTimeout>>();

/** An incoming typing notice: shown at most once a second page-wide, cleared 3 s after the chat's last one. */
export function handleIncomingTyping(qc: QueryClient, data: TypingData): void {
  const chatId = Number(data.chat_id);
  if (passShowWindow() && data.user_id !== viewerAccess.getViewerId()) {
    writeTyping(qc, chatId, data.extra_info?.contact_name);
  }
  const pending = clearTimers.get(chatId);
  if (pending) clearTimeout(pending);
  clearTimers.set(
    chatId,
    setTimeout(() => {
      clearTimers.delete(chatId);
      writeTyping(qc, chatId, '');
    }, typingDelays.clear),
  );
}

/** Empties the typing line of a chat's own entry (a message from the typer has arrived). */
export function clearTypingOfChat(qc: QueryClient, chatId: number): void {
  chatService.editChat(qc, chatId, (chat) => (chat.typing ? { ...chat, typing: '' } : chat));
}

// Outgoing notices: one window of 2000 ms shared by every chat of the page.
const [passSendWindow] = useThrottle(() => true, typingDelays.send);

/** Call on each change of the composer's text; sends when the window is open and the text is not empty. */
export function typingChanged(chatId: number, text: string, send: (chatId: number) => void): void {
  if (passSendWindow() && text) send(chatId);
}
