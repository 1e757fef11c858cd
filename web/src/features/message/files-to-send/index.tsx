import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useParams } from 'react-router';
import { useQueryClient } from '@tanstack/react-query';
import Modal from '@/shared/ui/modal';
import type { UseReturnedType } from '@/shared/ui/modal/types';
import { appStore } from '@/entities/app';
import {
  FilesToSendModalView,
  messageActions,
  messageStore,
  oversizedFiles,
  releaseItem,
  useFileUploader,
  type FilesToSend,
  type FilesToSendKind,
  type MessageType,
} from '@/entities/message';

export type FilesToSendModalProps = { modal: UseReturnedType<unknown>; onClose: () => void };

/** Kinds in the order they are sent, each as one message. */
const ORDER: Array<[FilesToSendKind, MessageType]> = [
  ['image', 'images'],
  ['audio', 'audios'],
  ['video', 'videos'],
  ['document', 'documents'],
];

const ADD_DELAY = 100;

/**
 * The files-to-send dialog: the picked files by kind, sent one kind after the other. A kind that
 * went is taken off the list, so sending again after a failure sends only what did not go.
 */
export function FilesToSendModal({ modal, onClose }: FilesToSendModalProps) {
  const { chat_id } = useParams();
  const qc = useQueryClient();
  const files = messageStore.use.filesToSend();
  const [loading, setLoading] = useState(false);
  const [sendingError, setSendingError] = useState(false);
  const [caption, setCaption] = useState('');

  // files added from the dialog itself: put in front of their lists once the deliveries settle
  const pending = useRef<FilesToSend[]>([]);
  const addTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const uploader = useFileUploader({
    accept: 'all',
    multiple: true,
    onAfterUploading: ({ sortByAccept }) => {
      if (!sortByAccept) return;
      pending.current.push(sortByAccept);
      clearTimeout(addTimer.current);
      addTimer.current = setTimeout(() => {
        const batches = pending.current;
        pending.current = [];
        const store = messageStore.getState().filesToSend;
        for (const [kind] of ORDER) {
          const list = batches.flatMap((b) => b[kind] ?? []);
          if (list.length) store.add({ type: kind, files: list });
        }
      }, ADD_DELAY);
    },
  });
  useEffect(() => () => clearTimeout(addTimer.current), []);

  const { clear: clearUploader } = uploader;
  const close = useCallback(() => {
    setSendingError(false);
    setCaption('');
    clearUploader();
    modal.close();
  }, [clearUploader, modal]);

  const current = useMemo(() => files.value ?? {}, [files.value]);
  const tooLarge = useMemo(() => oversizedFiles(current), [current]);

  const sendFiles = async () => {
    if (loading && !sendingError) return;
    const chatId = Number(chat_id);
    if (oversizedFiles(messageStore.getState().filesToSend.value ?? {}).length) return;
    setLoading(true);
    setSendingError(false);
    let text = caption.trim();
    for (const [kind, type] of ORDER) {
      const list = messageStore.getState().filesToSend.value?.[kind];
      if (!list?.length) continue;
      const body = new FormData();
      for (const item of list) body.append(`files[${type}][]`, item.file, item.name);
      if (text) body.append('text', text);
      try {
        await messageActions.sendFiles(qc, { files: body, chatId, filesType: type });
      } catch {
        setSendingError(true);
        return;
      }
      // sent: off the list, and the caption went with it
      const store = messageStore.getState().filesToSend;
      const left = (store.value?.[kind] ?? []).filter((f) => !list.includes(f));
      store.set({ ...(store.value ?? {}), [kind]: left });
      text = '';
      setCaption('');
    }
    close();
    setLoading(false);
  };

  const deleteFile = (type: FilesToSendKind, id: number) => {
    const item = messageStore.getState().filesToSend.value?.[type]?.find((f) => f.id === id);
    messageStore.getState().filesToSend.deleteById({ type, id });
    if (item) releaseItem(item);
  };

  const clickImage = (startIndex: number) => {
    const images = messageStore.getState().filesToSend.value?.image ?? [];
    appStore.getState().photoAndVideoFromSwiper.set({
      update: true,
      type: 'img',
      startIndex,
      items: images.map((f) => ({ id: f.id, name: f.name, url: f.fileUrl })),
    });
  };

  return (
    <Modal
      isOpen={modal.isOpen}
      close={close}
      onClose={() => {
        setLoading(false);
        onClose();
      }}
    >
      <FilesToSendModalView
        files={current}
        addFiles={uploader.open}
        sendFiles={() => void sendFiles()}
        close={close}
        deleteFile={deleteFile}
        clickImage={clickImage}
        caption={{ value: caption, set: setCaption }}
        tooLarge={tooLarge}
        dropContainerRef={uploader.dropContainerRef}
        sendingError={sendingError}
        loading={loading}
      />
    </Modal>
  );
}
