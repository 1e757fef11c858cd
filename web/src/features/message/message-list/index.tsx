import { startTransition, useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useParams } from 'react-router';
import { hashKey, notifyManager, useQueryClient, type QueryClient, type QueryKey } from '@tanstack/react-query';
import Modal from '@/shared/ui/modal';
import { appStore } from '@/entities/app';
import { chatApi, chatProxy, chatStore } from '@/entities/chat';
import {
  MessagesListView,
  messageApi,
  messageKeys,
  messageProxy,
  messageService,
  messageStore,
  readMarks,
  useFileUploader,
  type FetchingState,
  type Message,
  type MessageProxy,
} from '@/entities/message';
import type { PagedEntry } from '@/entities/chat';
import { openPrivateProfile } from '@/features/chat-profile';
import type { User } from '@/entities/user';
import type { Employee } from '@/entities/company';
import { FilesToSendModal, offerFilesToSend } from '../files-to-send';
import { MessageMenu } from '../message-menu';

/** A function whose identity never changes and that always runs the newest `fn`. */
function useStable<A extends unknown[], R>(fn: (...args: A) => R): (...args: A) => R {
  const ref = useRef(fn);
  ref.current = fn;
  return useCallback((...args: A) => ref.current(...args), []);
}

const JUMP_REFETCH_DELAY = 500;

/**
 * Empties a slice that holds something: a store change renders every view of the slice again, and
 * leaving one chat for another would otherwise draw the page once per slice already empty.
 */
export function clearSet(slice: { value: unknown; clear: () => void }): void {
  const v = slice.value;
  if (v == null || (Array.isArray(v) && v.length === 0)) return;
  slice.clear();
}

/** The ids of the messages to delete, by the chat each belongs to (a message without one is the open chat's). */
export function idsByChat(list: readonly { id: number; chat_id?: number | null }[], openChatId: number): Map<number, number[]> {
  const out = new Map<number, number[]>();
  for (const m of list) {
    const owner = Number(m.chat_id) || openChatId;
    out.set(owner, [...(out.get(owner) ?? []), m.id]);
  }
  return out;
}

/**
 * Whether a request of one cache entry runs, from the cache itself: the list's observer of the entry
 * does not read it, so a page request starting renders nothing. A start is told at once; an end in
 * the cache's own batch of notifications, so that it reaches the list together with the page it brought.
 */
export function entryFetching(qc: QueryClient, queryKey: QueryKey): FetchingState {
  const hash = hashKey(queryKey);
  const now = () => qc.getQueryCache().get(hash)?.state.fetchStatus === 'fetching';
  return {
    get: now,
    subscribe(listener) {
      let told = now();
      const tell = () => {
        const next = now();
        if (next === told) return;
        told = next;
        listener();
      };
      return qc.getQueryCache().subscribe((event) => {
        if (event.query.queryHash !== hash) return;
        if (now()) tell();
        else notifyManager.schedule(tell);
      });
    },
  };
}

/** The open chat's messages: paging both ways, the first unread, jumps, read marks, deletion and dropped files. */
export function MessageList() {
  const { chat_id } = useParams();
  const chatId = Number(chat_id);
  const qc = useQueryClient();

  const chatQuery = chatApi.handleGetChat({ chatId });
  const chatRecord = chatQuery.data?.data?.data;
  const chat = useMemo(() => chatProxy(chatRecord), [chatRecord]);

  const initialPage = messageStore.use.initialPage();
  const foundMessage = messageStore.use.foundMessage();
  const messagesForDelete = messageStore.use.messagesForDelete();
  const highlightedMessages = messageStore.use.highlightedMessages();
  const voiceRecordingInProgress = messageStore.use.voiceRecordingInProgress();
  const goDownList = messageStore.use.goDownList();
  const isFileDrag = messageStore.use.isFileDrag();
  const menuMessageId = messageStore.use.menuMessageId();
  const chatSubscription = chatStore.use.chatSubscription();
  // from the mount until the list first places itself: this list's own state, so that its first render
  // is already the opening one, and the end of it renders after the frame (the store tells it to others)
  const [opening, setOpening] = useState(true);
  const placed = useRef(false);

  // a starting page left in the store by the chat opened before (its list closes after this one
  // first renders) is not this chat's: only a page set while this list is open counts
  const leftOver = useRef(initialPage.value);
  const ownPage = useRef(false);
  if (initialPage.value !== leftOver.current) ownPage.current = true;
  const startPage = (ownPage.current ? initialPage.value : null) ?? messageService.getInitialPage(chatRecord);
  const messagesQuery = messageApi.handleGetMessages({ chatId, initialPage: startPage });
  const entry = messagesQuery.data as PagedEntry<Message> | undefined;
  const built = useRef<MessageProxy[]>([]);
  const messages = useMemo(() => (built.current = messageService.getUpdatedList(entry, built.current)), [entry]);
  const atNewest = messageService.isAtNewest(entry);
  const fetching = useMemo(() => entryFetching(qc, messageKeys.messages(chatId)), [qc, chatId]);

  const [lookupId, setLookupId] = useState<number | null>(null);
  const order = messageApi.handleGetMessageOrder({ chatId, messageId: lookupId });
  const readApi = messageApi.handleReadMessage();
  const deleteApi = messageApi.handleDeleteMessage();
  const subscribeApi = chatApi.handleSubscribeToChat();
  const unsubscribeApi = chatApi.handleUnsubscribeFromChat();

  // mounting and closing the list of a chat
  useEffect(() => {
    if (!placed.current) chatStore.getState().initialOpenChat.set(true);
    // opening a chat tells its newest message again once its end is in view
    readMarks.forget(qc, chatId);
    clearSet(messageStore.getState().initialPage);
    clearSet(messageStore.getState().foundMessage);
    const forward = messageStore.getState().forwardMessages.value;
    if (forward?.toChatId && forward.toChatId !== chatId) messageStore.getState().forwardMessages.clear();
    return () => {
      const s = messageStore.getState();
      for (const slice of [s.messagesForDelete, s.highlightedMessages, s.replyMessage, s.editMessage, s.initialPage, s.foundMessage]) clearSet(slice);
      // a chat left at an older stretch opens at its own starting page next time
      const key = messageKeys.messages(chatId);
      if (!messageService.isAtNewest(qc.getQueryData<PagedEntry<Message>>(key))) qc.removeQueries({ queryKey: key, exact: true });
    };
  }, [chatId, qc]);

  // own messages held aside during a jump come back once the newest page is loaded again
  useEffect(() => {
    if (entry) messageService.unpark(qc, chatId);
  }, [entry, qc, chatId]);

  // A sentinel may report again before the list renders the request it started (a wheel step and
  // the observer's report both come before the cache tells the list): the rendered `isFetching` is
  // then stale, and a second call would cancel the running request and ask the same page again. So
  // the cache's own state decides, and a call never cancels a running request.
  const latestQuery = useRef(messagesQuery);
  latestQuery.current = messagesQuery;
  const entryIdle = () => (qc.getQueryState(messageKeys.messages(chatId))?.fetchStatus ?? 'idle') === 'idle';
  const getNextPage = useStable(() => {
    const q = latestQuery.current;
    if (q.hasNextPage && entryIdle()) void q.fetchNextPage({ cancelRefetch: false });
  });
  const getPrevPage = useStable(() => {
    const q = latestQuery.current;
    if (q.hasPreviousPage && entryIdle()) void q.fetchPreviousPage({ cancelRefetch: false });
  });

  // the model sends a mark only when it is news for the server, whichever path asks
  const readMessage = useStable((messageId: number) => {
    if (messageId) readApi.mutate({ chat_id: chatId, message_id: messageId });
  });

  // only a listening that really ends makes the newest message worth telling again on coming back;
  // an "unsub" while nothing is held (the bottom not yet reported in view) keeps what was sent
  const release = (id: number) => {
    unsubscribeApi.mutate(id);
    readMarks.forget(qc, id);
  };
  const subscribeToChat = useStable((kind: 'sub' | 'unsub') => {
    const slice = chatStore.getState().chatSubscription;
    if (kind === 'sub') {
      // the chat opened before stays listened to otherwise
      if (slice.value && slice.value !== chatId) release(slice.value);
      slice.set(chatId);
      subscribeApi.mutate(chatId);
      return;
    }
    if (slice.value) release(slice.value);
    slice.set(null);
  });

  const endInitialOpen = useStable(() => {
    placed.current = true;
    chatStore.getState().initialOpenChat.set(false);
    startTransition(() => setOpening(false));
  });
  const showNewest = useStable(() => void messageService.showNewest(qc, chatId));

  // jumping to a quoted message: its page becomes the list's first page
  const clickMessageReply = useStable((message: MessageProxy) => setLookupId(message.id));
  const jumped = useRef<number | null>(null);
  const jumpTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => {
    const answer = order.data;
    if (!answer?.in_page || jumped.current === answer.id) return;
    jumped.current = answer.id;
    const page = answer.in_page;
    messageService.parkUnsettled(qc, chatId);
    messageStore.getState().initialPage.set(page);
    messageStore.getState().foundMessage.set(answer);
    clearTimeout(jumpTimer.current);
    jumpTimer.current = setTimeout(() => {
      const key = messageKeys.messages(chatId);
      const value = qc.getQueryData<PagedEntry<Message>>(key);
      if (value?.pages.length) {
        // a refetch starts at the first page parameter and fetches as many pages as were loaded
        qc.setQueryData<PagedEntry<Message>>(key, { ...value, pageParams: [page, ...value.pageParams.slice(1)] });
      }
      void qc.refetchQueries({ queryKey: key, exact: true }).then(() => messageService.unpark(qc, chatId));
    }, JUMP_REFETCH_DELAY);
  }, [order.data, qc, chatId]);
  useEffect(() => () => clearTimeout(jumpTimer.current), []);

  const deleteFoundMessage = useStable(() => {
    messageStore.getState().foundMessage.clear();
    setLookupId(null);
    jumped.current = null;
  });
  const found = useMemo(() => (foundMessage.value ? messageProxy({ message: foundMessage.value }) : null), [foundMessage.value]);

  const clickRow = useStable((message: MessageProxy) => {
    const selected = messageStore.getState().highlightedMessages;
    if (selected.value?.length) selected.pushOrDelete(message);
  });
  const clearDownloadFile = useStable(() => messageStore.getState().downloadFile.clear());
  // a bubble's author or mention opens the private profile dialog of the chats page
  const openChatProfileModal = useStable((who: { user?: unknown; employee?: unknown }) => {
    if (who.user) openPrivateProfile({ user: who.user as User });
    else if (who.employee) openPrivateProfile({ employee: who.employee as Employee });
  });

  // deleting asks first
  const confirm = Modal.useConfirm<MessageProxy[]>((answer, list) => {
    // either answer ends the question: a value left behind would ask again in the next chat opened
    messageStore.getState().messagesForDelete.clear();
    if (!answer || !list?.length) return;
    // each message is deleted in its own chat, whichever chat is open
    for (const [owner, ids] of idsByChat(list, chatId)) deleteApi.mutate({ chatId: owner, messageIds: ids, fromAll: true });
    appStore.getState().photoAndVideoFromSwiper.clear();
  });
  const { open: openConfirm, close: closeConfirm } = confirm;
  useEffect(() => {
    const list = messagesForDelete.value;
    if (list?.length) openConfirm(list, { title: 'Удалить сообщение', closeText: 'Отмена', okText: 'Удалить' });
    else closeConfirm();
  }, [messagesForDelete.value, openConfirm, closeConfirm]);

  // files dropped on the list go to the files-to-send dialog
  const filesModal = Modal.use();
  const uploader = useFileUploader({
    accept: 'all',
    onDragState: (dragging) => {
      const slice = messageStore.getState().isFileDrag;
      if (!!slice.value !== dragging) slice.set(dragging);
    },
    onAfterUploading: ({ sortByAccept }) => {
      if (sortByAccept) offerFilesToSend(sortByAccept, filesModal.open);
    },
  });
  const closeFiles = useStable(() => {
    uploader.clear();
    messageStore.getState().filesToSend.set({});
  });

  if (!chat) return null;
  return (
    <>
      <MessagesListView
        chat={chat}
        messages={messages}
        MessageMenu={MessageMenu}
        getNextPage={getNextPage}
        getPrevPage={getPrevPage}
        readMessage={readMessage}
        subscribeToChat={subscribeToChat}
        chatSubscription={chatSubscription.value}
        openChatProfileModal={openChatProfileModal}
        highlightedMessages={highlightedMessages.value ?? []}
        voiceRecordingInProgress={voiceRecordingInProgress.value}
        foundMessage={found}
        deleteFoundMessage={deleteFoundMessage}
        loading={messagesQuery.isLoading}
        clickMessageReply={clickMessageReply}
        dropContainerRef={uploader.dropContainerRef}
        goDownList={goDownList.value}
        isFileDrag={isFileDrag.value}
        initialOpenChat={opening}
        isFetching={fetching}
        menuMessageId={menuMessageId.value}
        clearDownloadFile={clearDownloadFile}
        endInitialOpen={endInitialOpen}
        atNewest={atNewest}
        showNewest={showNewest}
        clickRow={clickRow}
      />
      <Modal.Confirm {...confirm} />
      <FilesToSendModal modal={filesModal} onClose={closeFiles} />
    </>
  );
}
