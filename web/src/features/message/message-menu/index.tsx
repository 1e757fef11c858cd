import { useMemo } from 'react';
import Notification from '@/shared/ui/notification';
import { chatApi, chatProxy, chatService } from '@/entities/chat';
import { MessageMenuView, messageStore, type MenuItemId, type MessageProxy } from '@/entities/message';

const selectedText = () => (typeof window === 'undefined' ? '' : (window.getSelection()?.toString() ?? ''));

async function copy(text: string): Promise<boolean> {
  try {
    await navigator.clipboard.writeText(text);
    return true;
  } catch {
    // pages that may not use the clipboard's API still copy a selection
    const area = document.createElement('textarea');
    area.value = text;
    area.style.position = 'fixed';
    area.style.opacity = '0';
    document.body.appendChild(area);
    area.select();
    const ok = document.execCommand('copy');
    area.remove();
    return ok;
  }
}

/** The menu of one message: built anew at each opening from the open chat and the store. */
export function MessageMenu({ message }: { message: MessageProxy }) {
  const chatQuery = chatApi.handleGetChat({ chatId: chatService.getOpenChatId() ?? message.chat_id });
  const chatRecord = chatQuery.data?.data?.data;
  const chat = useMemo(() => chatProxy(chatRecord) ?? null, [chatRecord]);
  const toast = Notification.use();
  // read once: the menu exists only while open, so each opening sees the page as it is then
  const [selection, downloadFile] = useMemo(() => [selectedText(), messageStore.getState().downloadFile.value], []);

  const action = (id: MenuItemId) => {
    const s = messageStore.getState();
    const close = () => s.menuMessageId.clear();
    switch (id) {
      case 0:
        close();
        s.replyMessage.set(message);
        return;
      case 1:
        close();
        if (message.type !== 'text') toast.info({ title: 'Пока недоступно для изменения' });
        else s.editMessage.set(message);
        return;
      case 3:
      case 10:
        close();
        void copy(id === 3 ? message.text : selection).then((ok) => ok && toast.success({ title: 'Текст скопирован в буфер', system: true }));
        return;
      case 4:
        close();
        s.forwardMessages.set({ fromChatName: chat?.name ?? '', toChatId: null, messages: [message], redirect: false });
        s.openForwardMessageModal.set(true);
        return;
      case 5:
        s.messagesForDelete.set([message]);
        close();
        return;
      case 6:
        close();
        s.highlightedMessages.set([...(s.highlightedMessages.value ?? []).filter((m) => m.id !== message.id), message]);
        return;
      case 8: {
        close();
        downloadFile?.callback();
        s.downloadFile.clear();
        return;
      }
      default:
    }
  };

  return <MessageMenuView chat={chat} message={message} messageMenuAction={action} downloadFileType={downloadFile?.fileType ?? null} selectedText={selection} />;
}
