import { useState } from 'react';
import { useParams } from 'react-router';
import Modal from '@/shared/ui/modal';
import type { UseReturnedType } from '@/shared/ui/modal/types';
import { appStore } from '@/entities/app';
import { FilesToSendModalView, messageApi, messageStore, type FilesToSendKind, type MessageType } from '@/entities/message';

export type FilesToSendModalProps = { modal: UseReturnedType<unknown>; onClose: () => void };

/** Kinds in the order they are sent, each as one message. */
const ORDER: Array<[FilesToSendKind, MessageType]> = [
  ['image', 'images'],
  ['audio', 'audios'],
  ['video', 'videos'],
  ['document', 'documents'],
];

/** The files-to-send dialog: the picked files by kind, sent one kind after the other. */
export function FilesToSendModal({ modal, onClose }: FilesToSendModalProps) {
  const { chat_id } = useParams();
  const files = messageStore.use.filesToSend();
  const send = messageApi.handleSendFileMessage();
  const [loading, setLoading] = useState(false);
  const [sendingError, setSendingError] = useState(false);

  const close = () => {
    setSendingError(false);
    modal.close();
  };

  const sendFiles = async () => {
    const chatId = Number(chat_id);
    const current = files.value ?? {};
    setLoading(true);
    setSendingError(false);
    try {
      for (const [kind, type] of ORDER) {
        const list = current[kind];
        if (!list?.length) continue;
        const body = new FormData();
        for (const item of list) body.append(`files[${type}][]`, item.file, item.name);
        await send.mutateAsync({ files: body, chatId, filesType: type });
      }
      close();
    } catch {
      setSendingError(true);
    } finally {
      setLoading(false);
    }
  };

  return (
    <Modal isOpen={modal.isOpen} close={close} onClose={onClose}>
      <FilesToSendModalView
        files={files.value ?? {}}
        sendFiles={() => void sendFiles()}
        close={close}
        deleteFile={(type, id) => messageStore.getState().filesToSend.deleteById({ type, id })}
        sendingError={sendingError}
        loading={loading}
        openImage={(startIndex) =>
          appStore.getState().photoAndVideoFromSwiper.set({
            type: 'img',
            update: true,
            startIndex,
            items: (files.value?.image ?? []).map((f) => ({ id: f.id, name: f.name, url: f.fileUrl })),
          })
        }
      />
    </Modal>
  );
}
