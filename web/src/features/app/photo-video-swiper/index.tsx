import { useEffect } from 'react';
import { useQueryClient, type QueryClient } from '@tanstack/react-query';
import Modal from '@/shared/ui/modal';
import { saveFile } from '@/shared/ui/media/save';
import { appStore, PhotoVideoSwiperView, type PhotoAndVideoSwiperItemsType, type PhotoAndVideoSwiperType } from '@/entities/app';
import { chatKeys, chatProxy, type Chat } from '@/entities/chat';
import type { Envelope, ResponseRecord } from '@/shared/lib/axios-client';
import { messageProxy, messageStore, releaseItem, type Message, type MessageProxy } from '@/entities/message';

const request = () => appStore.getState().photoAndVideoFromSwiper;
const clear = () => request().clear();

const messageOf = (data: PhotoAndVideoSwiperType | null): MessageProxy | null => {
  const message = data?.message as Message | undefined;
  // a request restored from storage holds the plain record
  return message && typeof message === 'object' && 'id' in message ? messageProxy({ message }) : null;
};

const pickedImage = (id: number | string) => messageStore.getState().filesToSend.value?.image?.find((f) => f.id === Number(id));

function editItems(edit: (items: PhotoAndVideoSwiperItemsType[]) => PhotoAndVideoSwiperItemsType[]) {
  const current = request().value;
  if (!current) return;
  const items = edit(current.items);
  if (!items.length) clear();
  else request().set({ ...current, items });
}

/** The name of the chat a viewed message comes from, as its cached entry has it; never empty, as it marks a forward as held. */
function chatName(qc: QueryClient, chatId: number): string {
  const record = qc.getQueryData<ResponseRecord<Envelope<Chat>>>(chatKeys.chat(chatId))?.data?.data;
  return chatProxy(record)?.name || 'Чат';
}

const swiperActions = {
  downloads(items: PhotoAndVideoSwiperItemsType[]) {
    for (const item of items) if (item.name) void saveFile({ url: item.url, name: item.name });
  },
  /** `items` empty forwards the whole message */
  forward(qc: QueryClient, items: PhotoAndVideoSwiperItemsType[]) {
    const message = messageOf(request().value);
    if (!message?.chat_id) return;
    const store = messageStore.getState();
    store.forwardMessages.set({
      fromChatName: chatName(qc, message.chat_id),
      toChatId: message.chat_id,
      messages: [message],
      redirect: true,
      filesIds: items.map((i) => Number(i.id)),
    });
    store.openForwardMessageModal.set(true);
    clear();
  },
  deleteMessage() {
    const message = messageOf(request().value);
    if (message) messageStore.getState().messagesForDelete.set([message]);
  },
  deleteImage(id: number | string) {
    const picked = pickedImage(id);
    messageStore.getState().filesToSend.deleteById({ type: 'image', id: Number(id) });
    editItems((items) => items.filter((i) => i.id !== id));
    if (picked) releaseItem(picked);
  },
  replaceImage(id: number | string, file: globalThis.File, url: string) {
    const before = pickedImage(id)?.fileUrl;
    messageStore.getState().filesToSend.replaceById({ type: 'image', id: Number(id), file, url });
    editItems((items) => items.map((i) => (i.id === id ? { ...i, url } : i)));
    // the picture it replaces is no longer shown anywhere
    if (before && before !== url && before.startsWith('blob:')) URL.revokeObjectURL(before);
  },
};

/** The window's one media viewer: open exactly while the app store holds a request. */
export function PhotoVideoSwiperModal() {
  const data = appStore.use.photoAndVideoFromSwiper().value;
  const open = !!data;
  const qc = useQueryClient();

  // Escape closes the viewer alone (not a dialog under it) and drops the request, so it does not come back at the next start
  useEffect(() => {
    if (!open) return undefined;
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== 'Escape') return;
      e.stopPropagation();
      // the question about deleting the message stands over the viewer and is answered by its buttons
      if (messageStore.getState().messagesForDelete.value?.length) return;
      clear();
    };
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, [open]);

  return (
    <Modal isOpen={open} close={clear} full closeIcon={false} closeOnEscape={false}>
      {data && (
        <PhotoVideoSwiperView
          data={data}
          close={clear}
          downloads={swiperActions.downloads}
          forward={(items) => swiperActions.forward(qc, items)}
          deleteMessage={swiperActions.deleteMessage}
          deleteImage={swiperActions.deleteImage}
          replaceImage={swiperActions.replaceImage}
        />
      )}
    </Modal>
  );
}
