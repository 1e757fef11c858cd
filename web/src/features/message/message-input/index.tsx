import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useParams } from 'react-router';
import { useQueryClient } from '@tanstack/react-query';
import { useAudioRecorder } from '@/shared/hooks/use-audio-recorder';
import Modal from '@/shared/ui/modal';
import Notification from '@/shared/ui/notification';
import { chatApi, chatProxy } from '@/entities/chat';
import { userProxy, type User, type UserProxy } from '@/entities/user';
import { viewerAccess } from '@/entities/viewer';
import {
  MessageInputView,
  insertMention,
  isLocalId,
  mentionCandidates,
  messageActions,
  messageStore,
  TEXT_PIECE,
  textPieces,
  typingChanged,
  useFileUploader,
  wordBeforeCursor,
  type VoiceEvent,
} from '@/entities/message';
import { FilesToSendModal, offerFilesToSend } from '../files-to-send';

const FORWARD_DELAY = 1000;

/** The answered message's id as the backend knows it: a placeholder's local id means nothing there. */
const replyParams = (reply: { id: number } | null | undefined) => (reply && !isLocalId(reply.id) ? { reply_to_message_id: reply.id } : undefined);
const GO_DOWN_FOR = 1000;

/** The composer of the open chat: text in pieces, answers, edits, forwards, mentions, voice and files. */
export function MessageInput() {
  const { chat_id } = useParams();
  const chatId = Number(chat_id);
  const qc = useQueryClient();
  const notify = Notification.use();

  const chatQuery = chatApi.handleGetChat({ chatId });
  const chatRecord = chatQuery.data?.data?.data;
  const chat = useMemo(() => chatProxy(chatRecord), [chatRecord]);

  const replyMessage = messageStore.use.replyMessage();
  const editMessage = messageStore.use.editMessage();
  const forwardMessages = messageStore.use.forwardMessages();
  const highlightedMessages = messageStore.use.highlightedMessages();
  const isFileDrag = messageStore.use.isFileDrag();

  const [text, setText] = useState('');
  const latestText = useRef(text);
  latestText.current = text;
  const [cursor, setCursor] = useState(0);
  const [candidates, setCandidates] = useState<UserProxy[]>([]);
  const [caretRequest, setCaretRequest] = useState<{ at: number; key: number } | null>(null);
  const [voiceEvent, setVoiceEvent] = useState<VoiceEvent>(null);
  const [voiceError, setVoiceError] = useState(false);
  // what the header says went wrong with the edit or the forward it holds again
  const [headerError, setHeaderError] = useState<{ kind: 'edit' | 'forward'; text: string } | null>(null);
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);
  // the text an edit that failed goes back into the field with
  const failedEditText = useRef<string | null>(null);
  const voiceSending = useRef(false);
  const { recorderState, startRecording, saveRecording, cancelRecording } = useAudioRecorder();

  const changeText = useCallback(
    (next: string) => {
      setText(next);
      typingChanged(chatId, next, (id) => messageActions.typing({ chatId: id }));
    },
    [chatId],
  );

  // candidates follow the word before the cursor, from the first change on
  const first = useRef(true);
  useEffect(() => {
    if (first.current) {
      first.current = false;
      return;
    }
    const word = wordBeforeCursor(text, cursor);
    const viewerNick = viewerAccess.getViewer()?.nickname ?? null;
    setCandidates(
      mentionCandidates(chat, word, viewerNick)
        .map((u) => userProxy(u))
        .filter((u): u is NonNullable<typeof u> => !!u),
    );
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [text, cursor]);

  const insert = useCallback(
    (user: User) => {
      if (!user.nickname) return;
      const next = insertMention(text, cursor, user.nickname);
      setText(next.text);
      setCursor(next.cursor);
      setCaretRequest((r) => ({ at: next.cursor, key: (r?.key ?? 0) + 1 }));
      setCandidates([]);
    },
    [text, cursor],
  );

  const dropVoice = useCallback(() => {
    voiceSending.current = false;
    setVoiceEvent(null);
    setVoiceError(false);
    cancelRecording();
    messageStore.getState().voiceRecordingInProgress.set(false);
  }, [cancelRecording]);

  const goDown = () => {
    const slice = messageStore.getState().goDownList;
    slice.set(true);
    setTimeout(() => messageStore.getState().goDownList.set(false), GO_DOWN_FOR);
  };

  const sendVoice = (body: FormData) => {
    const reply = messageStore.getState().replyMessage.value;
    voiceSending.current = true;
    setVoiceEvent(null);
    setVoiceError(false);
    messageStore.getState().voiceRecordingInProgress.set(false);
    messageActions
      .sendFiles(qc, {
        chatId,
        filesType: 'voices',
        files: body,
        params: replyParams(reply),
        replyMessage: reply,
      })
      .then(() => {
        if (voiceSending.current) dropVoice();
      })
      .catch(() => {
        if (!voiceSending.current) return;
        // the recording stays, ready to be sent again
        voiceSending.current = false;
        setVoiceEvent('stop');
        setVoiceError(true);
        notify.error({ title: 'Голосовое сообщение не отправлено' });
      });
  };

  const sendMessage = () => {
    const s = messageStore.getState();
    setHeaderError(null);
    const forward = s.forwardMessages.value;
    if (forward?.fromChatName && forward.redirect && (forward.toChatId == null || forward.toChatId === chatId)) {
      const { messages, filesIds } = forward;
      const target = chatId;
      setTimeout(() => {
        messageActions.forward(qc, { chatId: target, messages, filesIds }).catch(() => {
          notify.error({ title: 'Сообщения не пересланы', body: 'Попробуйте отправить ещё раз' });
          // held again in the composer of its chat, to be sent again, unless another forward took its place
          const now = messageStore.getState();
          if (!mounted.current || shownChat.current !== target || now.forwardMessages.value?.fromChatName) return;
          now.forwardMessages.set({ ...forward, toChatId: target, redirect: true });
          setHeaderError({ kind: 'forward', text: 'Не переслано, попробуйте ещё раз' });
        });
      }, FORWARD_DELAY);
      s.forwardMessages.clear();
      s.highlightedMessages.set([]);
    }
    if (recorderState.formData && !voiceSending.current) {
      sendVoice(recorderState.formData);
      goDown();
      return;
    }
    if (text) {
      const edit = s.editMessage.value;
      if (edit?.id) {
        if (text.length > TEXT_PIECE) {
          // the backend keeps one message to one piece: nothing is sent, the text stays to be cut down
          setHeaderError({ kind: 'edit', text: `Не больше ${TEXT_PIECE} символов в сообщении` });
          return;
        }
        const wanted = text;
        const editChat = chatId;
        s.editMessage.clear();
        setText('');
        setHeaderError(null);
        messageActions.edit(qc, { chatId, messageId: edit.id, text }).catch(() => {
          notify.error({ title: 'Сообщение не изменено', body: 'Попробуйте ещё раз' });
          // back in edit mode with what was written, unless the composer has moved on meanwhile
          const now = messageStore.getState();
          if (!mounted.current || shownChat.current !== editChat || now.editMessage.value || now.replyMessage.value || latestText.current) return;
          failedEditText.current = wanted;
          now.editMessage.set(edit);
          setHeaderError({ kind: 'edit', text: 'Не сохранено, попробуйте ещё раз' });
        });
        return;
      }
      const reply = s.replyMessage.value;
      setText('');
      if (reply) s.replyMessage.clear();
      // a piece that fails keeps itself and every later piece as failed sends, in order
      messageActions.sendPieces(qc, { pieces: textPieces(text), chatId, params: replyParams(reply), replyMessage: reply }).catch(() => undefined);
    }
    goDown();
  };
  const latestSend = useRef(sendMessage);
  latestSend.current = sendMessage;

  const getVoiceEvents = useCallback(
    (event: VoiceEvent) => {
      if (event === 'start') {
        voiceSending.current = false;
        setVoiceError(false);
        setVoiceEvent('start');
        messageStore.getState().voiceRecordingInProgress.set(true);
        void startRecording();
        return;
      }
      if (event === 'send' || event === 'stop') {
        setVoiceEvent(event);
        return;
      }
      dropVoice();
    },
    [startRecording, dropVoice],
  );

  // the recorder stops once it exists: a release right after the start waits for it
  const recorder = recorderState.mediaRecorder;
  useEffect(() => {
    if ((voiceEvent === 'send' || voiceEvent === 'stop') && recorder && recorder.state !== 'inactive') saveRecording();
  }, [voiceEvent, recorder, saveRecording]);

  // the recording is delivered when the recording flag falls
  const wasRecording = useRef(false);
  useEffect(() => {
    const now = recorderState.initRecording;
    if (wasRecording.current && !now && voiceEvent === 'send') {
      if (recorderState.formData) latestSend.current();
      else dropVoice();
    }
    wasRecording.current = now;
  }, [recorderState.initRecording, recorderState.formData, voiceEvent, dropVoice]);

  // another chat: nothing written or recorded for the last one goes with it
  const shownChat = useRef(chatId);
  useEffect(() => {
    if (shownChat.current === chatId) return;
    shownChat.current = chatId;
    setText('');
    setCandidates([]);
    dropVoice();
  }, [chatId, dropVoice]);

  // a recording does not outlive the composer
  useEffect(() => () => messageStore.getState().voiceRecordingInProgress.set(false), []);

  // a held voice goes with Enter too, as a text would
  const holdingVoice = voiceEvent === 'stop' && !!recorderState.formData;
  useEffect(() => {
    if (!holdingVoice) return;
    const key = (e: KeyboardEvent) => {
      if (e.key !== 'Enter' || e.shiftKey || e.ctrlKey || e.isComposing) return;
      if (e.target instanceof HTMLElement && e.target.closest('input, textarea, button, [contenteditable="true"]')) return;
      e.preventDefault();
      latestSend.current();
    };
    window.addEventListener('keydown', key);
    return () => window.removeEventListener('keydown', key);
  }, [holdingVoice]);

  // editing starts with the message's text, and ending it leaves an empty field
  const editId = editMessage.value?.id ?? null;
  const shownEdit = useRef(editId);
  useEffect(() => {
    if (shownEdit.current === editId) return;
    shownEdit.current = editId;
    const restored = failedEditText.current;
    failedEditText.current = null;
    setText(restored ?? messageStore.getState().editMessage.value?.text ?? '');
    if (restored === null) setHeaderError(null);
  }, [editId]);

  const filesModal = Modal.use();
  const uploader = useFileUploader({
    accept: 'all',
    multiple: true,
    onDragState: (dragging) => {
      const slice = messageStore.getState().isFileDrag;
      if (!!slice.value !== dragging) slice.set(dragging);
    },
    onAfterUploading: ({ sortByAccept }) => {
      // into the dialog already open (this one or the message list's), else a new one
      if (sortByAccept) offerFilesToSend(sortByAccept, filesModal.open);
    },
  });
  const { copyFromClipboard, clear: clearUploader } = uploader;
  useEffect(() => copyFromClipboard(), [copyFromClipboard]);
  const closeFiles = useCallback(() => {
    clearUploader();
    messageStore.getState().filesToSend.set({});
  }, [clearUploader]);

  const closeHeader = useCallback(() => {
    const s = messageStore.getState();
    s.replyMessage.clear();
    s.editMessage.clear();
    s.forwardMessages.clear();
    setText('');
    setHeaderError(null);
  }, []);

  const forward = forwardMessages.value;
  const directed = forward?.redirect && (forward.toChatId == null || forward.toChatId === chatId) ? forward : null;
  const textState = useMemo(() => ({ value: text, set: changeText }), [text, changeText]);
  const cursorState = useMemo(() => ({ value: cursor, set: setCursor }), [cursor]);

  return (
    <>
      {chat && !chat.isDeleted && (
        <MessageInputView
          chat={chat}
          messageTextState={textState}
          sendMessage={sendMessage}
          clickUploadFiles={uploader.open}
          replyMessage={replyMessage.value ?? null}
          editMessage={editMessage.value ?? null}
          forwardMessages={directed}
          highlightedMessages={highlightedMessages.value ?? []}
          getVoiceEvents={getVoiceEvents}
          voiceRecord={recorderState}
          deleteVoice={dropVoice}
          showVoice={holdingVoice}
          voiceError={voiceError}
          tagUsers={{ candidates, insert }}
          dropContainerRef={uploader.dropContainerRef}
          isFileDrag={!!isFileDrag.value}
          cursorPosition={cursorState}
          closeHeader={closeHeader}
          caretRequest={caretRequest}
          headerError={headerError}
        />
      )}
      <FilesToSendModal modal={filesModal} onClose={closeFiles} />
    </>
  );
}
