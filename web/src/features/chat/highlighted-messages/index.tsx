import { HighlightedMessagesView, chatApi } from '@/entities/chat';
import { messageApi, messageStore } from '@/entities/message';
import { useRouter } from '@/shared/hooks/use-router';
import { getEnding } from '@/shared/lib/helpers';
import { Modal } from '@/shared/ui';

/** The bar of marked messages: forward them, delete the viewer's own, or drop the marks. */
export function HighlightedMessages() {
  const { params } = useRouter();
  const chatId = Number(params.chat_id);
  const { data } = chatApi.handleGetChat({ chatId });
  const marked = messageStore.use.highlightedMessages();
  const list = marked.value ?? [];
  const remove = messageApi.handleDeleteMessage();

  // others' messages cannot be deleted for everyone, so the bar offers deletion only for one's own
  const canDelete = list.length > 0 && list.every((m) => m.isMy);

  const confirm = Modal.useConfirm<number[]>((yes, ids) => {
    if (!yes || !ids?.length) return;
    remove.mutate({ chatId, messageIds: ids, fromAll: true });
    messageStore.getState().highlightedMessages.set([]);
  });

  const forward = () => {
    const state = messageStore.getState();
    state.forwardMessages.set({ fromChatName: data?.data?.data?.name ?? '', toChatId: null, messages: list, redirect: false });
    state.highlightedMessages.set([]);
    state.openForwardMessageModal.set(true);
  };

  const askDelete = () =>
    confirm.open(
      list.map((m) => m.id),
      {
        title: list.length > 1 ? `Удалить ${list.length} ${getEnding(list.length, ['сообщение', 'сообщения', 'сообщений'])}` : 'Удалить сообщение',
        okText: 'Удалить',
        closeText: 'Отмена',
      },
    );

  return (
    <>
      <HighlightedMessagesView
        count={list.length}
        canDelete={canDelete}
        onForward={forward}
        onDelete={askDelete}
        onCancel={() => marked.set([])}
      />
      <Modal.Confirm {...confirm} />
    </>
  );
}

