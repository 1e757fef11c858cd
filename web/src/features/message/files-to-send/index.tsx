import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { useParams } from 'react-router';
import { useQueryClient } from '@tanstack/react-query';
import Modal from '@/shared/ui/modal';
import type { UseReturnedType } from '@/shared/ui/modal/types';
import { appStore } from '@/entities/app';
import {
  FilesToSendModalView,
  batches,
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

// Files-to-send dialogs open in the page (the composer's and the message list's): one at a time.
let openDialogs = 0;
let opening = false;

/** Puts picked files in front of their lists, kind by kind. */
function addFiles(sorted: FilesToSend) {
  const store = messageStore.getState().filesToSend;
  for (const [kind] of ORDER) {
    const list = sorted[kind];
    if (list?.length) store.add({ type: kind, files: list });
  }
}

/**
 * Files picked, dropped or pasted anywhere in the chat: they join the dialog already open, or
 * become the files of a new one that `open` shows.
 */
export function offerFilesToSend(sorted: FilesToSend, open: () => void) {
  if (openDialogs > 0 || opening) {
    addFiles(sorted);
    return;
  }
  // counted as open until its first render counts it (or, should it never show, until the next task)
  opening = true;
  setTimeout(() => (opening = false), 0);
  messageStore.getState().filesToSend.set(sorted);
  open();
}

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
        const delivered = pending.current;
        pending.current = [];
        const joined: FilesToSend = {};
        for (const [kind] of ORDER) joined[kind] = delivered.flatMap((b) => b[kind] ?? []);
        addFiles(joined);
      }, ADD_DELAY);
    },
  });
  useEffect(() => () => clearTimeout(addTimer.current), []);

  // counted as open from the render that shows it to the one that hides it
  useLayoutEffect(() => {
    if (!modal.isOpen) return;
    openDialogs++;
    opening = false;
    return () => {
      openDialogs--;
    };
  }, [modal.isOpen]);

  // the send under way: "Отмена" or leaving the chat aborts its requests and ends it
  const run = useRef<AbortController | null>(null);
  useEffect(() => () => run.current?.abort(), []);

  const { clear: clearUploader } = uploader;
  const close = useCallback(() => {
    run.current?.abort();
    run.current = null;
    setLoading(false);
    setSendingError(false);
    setCaption('');
    clearUploader();
    modal.close();
  }, [clearUploader, modal]);

  const current = useMemo(() => files.value ?? {}, [files.value]);
  const tooLarge = useMemo(() => oversizedFiles(current), [current]);

  const sendFiles = async () => {
    if (run.current) return;
    const chatId = Number(chat_id);
    if (oversizedFiles(messageStore.getState().filesToSend.value ?? {}).length) return;
    const controller = new AbortController();
    run.current = controller;
    const { signal } = controller;
    setLoading(true);
    setSendingError(false);
    let text = caption.trim();
    for (const [kind, type] of ORDER) {
      const list = messageStore.getState().filesToSend.value?.[kind];
      if (!list?.length) continue;
      // as many requests as the backend's per-request limit needs, one after the other
      for (const batch of batches(list)) {
        const body = new FormData();
        for (const item of batch) body.append(`files[${type}][]`, item.file, item.name);
        if (text) body.append('text', text);
        try {
          await messageActions.sendFiles(qc, { files: body, chatId, filesType: type, signal });
        } catch {
          if (signal.aborted) return;
          run.current = null;
          setSendingError(true);
          return;
        }
        // sent: off the list, and the caption went with it
        const store = messageStore.getState().filesToSend;
        const left = (store.value?.[kind] ?? []).filter((f) => !batch.includes(f));
        store.set({ ...(store.value ?? {}), [kind]: left });
        text = '';
        setCaption('');
        if (signal.aborted) return;
      }
    }
    run.current = null;
    close();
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
