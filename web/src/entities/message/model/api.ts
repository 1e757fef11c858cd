import { useMemo } from 'react';
import {
  infiniteQueryOptions,
  queryOptions,
  useInfiniteQuery,
  useQuery,
  useQueryClient,
  type QueryClient,
} from '@tanstack/react-query';
import { axiosClient } from '@/shared/lib/axios-client';
import { useWebSocket } from '@/shared/hooks/use-web-socket';
import { viewerAccess, viewerKeys, type ProfileAnswer } from '@/entities/viewer';
import { chatService } from '@/entities/chat';
import { hasPages, nextPageOf, pageItems, previousPageOf, record, useAction, type PagedEntry } from '@/shared/lib/query-cache';
import { getRandomString } from '@/shared/lib/helpers';
import type { Envelope, PagedEnvelope as PageEnvelope, ResponseRecord } from '@/shared/lib/axios-client';
import type { User } from '@/entities/user';
import { messageService } from '../lib/service';
import { shareAuthors } from '../lib/shared-authors';
import { isLocalId, messageKey, mockMessage, nextLocalId } from '../lib/mock';
import { failedSends, restoreFailedSends } from '../lib/failed-sends';
import { messageKeys, messages_limit } from '../lib/constants';
import { parkedMessages } from '../lib/parked';
import { readMarks } from '../lib/read-marks';
import { liveEdit } from '../lib/live-edits';
import type { File, Message, MessageType, TextSeries } from './types';
import { chatGptApi } from './chat-gpt';

const C = '/api/v2/chats';
const AUDIO_PAGE = 1000;

const logId = () => getRandomString(10);

export type GetMessagesInput = { chatId: number | null | undefined; initialPage: number | null | undefined };

/** A list paged in both directions from a starting page, newest page first. */
function pagedFromStart<T>(
  key: readonly unknown[],
  path: string,
  perPage: number,
  { chatId, initialPage }: GetMessagesInput,
  received?: (items: T[]) => void,
) {
  return infiniteQueryOptions({
    queryKey: key,
    queryFn: async ({ pageParam }) => {
      const page = record(await axiosClient.get<PageEnvelope<T>>(path, { params: { page: pageParam, per_page: perPage } }));
      received?.(page.data?.data);
      return page;
    },
    initialPageParam: Number(initialPage ?? 1),
    getNextPageParam: nextPageOf,
    getPreviousPageParam: previousPageOf,
    enabled: !!chatId && !!initialPage,
  });
}

export const messageQueries = {
  messages: (input: GetMessagesInput) => ({
    ...pagedFromStart<Message>(messageKeys.messages(Number(input.chatId)), `${C}/${input.chatId}/messages`, messages_limit, input, shareAuthors),
    staleTime: Infinity,
  }),
  search: ({ chatId, text }: { chatId: number | null | undefined; text: string }) =>
    infiniteQueryOptions({
      queryKey: messageKeys.search(Number(chatId), text),
      queryFn: async ({ pageParam }) =>
        record(await axiosClient.get<PageEnvelope<Message>>(`${C}/${chatId}/messages`, { params: { page: pageParam, text } })),
      initialPageParam: 1,
      getNextPageParam: nextPageOf,
      staleTime: Infinity,
      enabled: !!chatId,
    }),
  order: ({ chatId, messageId }: { chatId: number | null | undefined; messageId: number | null | undefined }) =>
    queryOptions({
      queryKey: messageKeys.order(Number(chatId), Number(messageId)),
      queryFn: async () =>
        record(
          await axiosClient.get<Envelope<Message>>(`${C}/${chatId}/message/${messageId}`, {
            params: { per_page: messages_limit },
          }),
        ),
      enabled: !!chatId && !!messageId,
    }),
  audioPosition: ({ audioId, chatId }: { audioId: number | null | undefined; chatId: number | null | undefined }) =>
    queryOptions({
      queryKey: messageKeys.audioPosition(Number(audioId), Number(chatId)),
      queryFn: async () =>
        record(
          await axiosClient.get<PageEnvelope<File>>(`api/v2/chats/${chatId}/audios/${audioId}`, {
            params: { per_page: AUDIO_PAGE },
          }),
        ),
      enabled: !!audioId && !!chatId,
    }),
  audios: (input: GetMessagesInput) => ({
    ...pagedFromStart<File>(messageKeys.audios(Number(input.chatId)), `api/v2/chats/${input.chatId}/audios`, AUDIO_PAGE, input),
    refetchOnWindowFocus: true,
  }),
};

export type SendTextInput = {
  text: string;
  chatId: number;
  params?: { reply_to_message_id?: number };
  replyMessage?: Message | null;
  /** The key of a failed text sent again: its row stays the same one. */
  key?: string;
  /** A piece of a long text. */
  series?: TextSeries;
};
export type SendPiecesInput = Omit<SendTextInput, 'text' | 'key' | 'series'> & { pieces: string[] };
export type FailedSendInput = { chatId: number; key: string };
export type SendFileInput = {
  files: FormData;
  chatId: number;
  params?: { reply_to_message_id?: number };
  replyMessage?: Message | null;
  filesType: MessageType;
  /** Aborts the upload (the user cancelled the send). */
  signal?: AbortSignal;
};
export type ForwardInput = { messages: Message[]; chatId: number; filesIds?: number[] };
export type EditInput = { chatId: number; messageId: number; text: string };
export type DeleteInput = { messageIds: number[]; fromAll: boolean; chatId: number };
export type ReadInput = { chat_id: number; message_id: number };

/** The viewer's own user record, as the cached profile holds it. */
function viewerUser(qc: QueryClient): User | null {
  const profile = qc.getQueryData<ResponseRecord<Envelope<ProfileAnswer>>>(viewerKeys.viewer)?.data?.data;
  return (profile?.user as User | undefined) ?? (viewerAccess.getViewer() as User | null);
}

/** Puts removed messages back where their ids belong (newest first), unless they are back already. */
function restoreMessages(qc: QueryClient, chatId: number, removed: { page: number; message: Message }[]) {
  liveEdit(qc, chatId, () => restoreNow(qc, chatId, removed));
}

function restoreNow(qc: QueryClient, chatId: number, removed: { page: number; message: Message }[]) {
  const value = qc.getQueryData<PagedEntry<Message>>(messageKeys.messages(chatId));
  if (!hasPages<Message>(value) || !removed.length) return;
  const held = new Set(value.pages.flatMap((p) => pageItems(p).map((m) => m.id)));
  const back = removed.filter((r) => !held.has(r.message.id));
  if (!back.length) return;
  messageService.editPagesOf(qc, chatId, (items, i) => {
    const mine = back.filter((r) => Math.min(r.page, value.pages.length - 1) === i);
    if (!mine.length) return items;
    const next = [...items];
    for (const { message } of mine) {
      const at = next.findIndex((m) => !m.isMock && m.id < message.id);
      next.splice(at < 0 ? next.length : at, 0, message);
    }
    return next;
  });
}

// The resend of each long text under way, by its series id.
const seriesRuns = new Map<string, Promise<unknown>>();

/** Pieces of a long text that were never sent (one before them failed): failed sends, in order. */
function keepUnsent(qc: QueryClient, input: Omit<SendTextInput, 'text' | 'key' | 'series'>, rest: { text: string; series: TextSeries }[]) {
  if (!rest.length) return;
  const placeholders = rest.map(({ text, series }) => ({
    ...mockMessage({ author: viewerUser(qc), text, reply: input.replyMessage ?? null, chatId: input.chatId, series }),
    sending: false,
    sendingError: true,
  }));
  for (const p of placeholders) failedSends.add(input.chatId, p);
  // newest first, as the list holds them
  messageService.prependMessages(qc, input.chatId, [...placeholders].reverse());
  restoreFailedSends(qc, input.chatId);
}

/**
 * Mutations as plain functions over a query client. Each shows its change in the cache first;
 * a failure rejects, and the cache then shows what the server holds again, except a failed
 * text, which stays as its placeholder with the error mark so that nothing typed is lost.
 */
export const messageActions = {
  async sendText(qc: QueryClient, { text, chatId, params, replyMessage, key, series }: SendTextInput): Promise<ResponseRecord<Envelope<Message>>> {
    // blanks only are no message: no placeholder that could only ever fail
    if (!text.trim()) throw new Error('Пустое сообщение');
    const placeholder = mockMessage({ author: viewerUser(qc), text, reply: replyMessage ?? null, chatId, key, series });
    messageService.prependMessages(qc, chatId, [placeholder]);
    chatService.moveChatToFront(qc, chatId);
    let answer: ResponseRecord<Envelope<Message>>;
    try {
      answer = record(
        await axiosClient.post<Envelope<Message>>(
          `${C}/${chatId}/messages`,
          { text, message_type: 'text', log_id: logId() },
          { params: params?.reply_to_message_id ? { reply_to_message_id: params.reply_to_message_id } : undefined },
        ),
      );
    } catch (error) {
      // Kept for the chat until the user sends it again or discards it: no refetch may lose it.
      failedSends.add(chatId, { ...placeholder, sending: false, sendingError: true, isMock: true });
      messageService.updateMockMessage({ chatId, filesType: 'text', mockId: placeholder.id }, qc, true);
      restoreFailedSends(qc, chatId);
      throw error;
    }
    const sent = answer.data?.data;
    const settled = messageService.updateMockMessage(
      {
        chatId,
        mockId: placeholder.id,
        filesType: sent?.type ?? 'text',
        id: sent?.id,
        users_have_read: sent?.users_have_read ?? [],
      },
      qc,
      false,
    );
    if (!settled && sent) messageService.prependMessages(qc, chatId, [{ ...sent, key: placeholder.key }]);
    return answer;
  },

  /**
   * The pieces of a long text, one after the other, each once the one before has gone. When one
   * fails, it and every piece after it are kept as failed sends, in order: nothing of the text is lost.
   */
  async sendPieces(qc: QueryClient, { pieces, ...input }: SendPiecesInput): Promise<void> {
    const id = pieces.length > 1 ? `series-${nextLocalId()}` : null;
    for (let i = 0; i < pieces.length; i++) {
      const series = id ? { id, piece: i } : undefined;
      try {
        await messageActions.sendText(qc, { ...input, text: pieces[i], series });
      } catch (error) {
        if (id) keepUnsent(qc, input, pieces.slice(i + 1).map((text, j) => ({ text, series: { id, piece: i + 1 + j } })));
        throw error;
      }
    }
  },

  /**
   * Sends a failed text again, in the same row. A piece of a long text takes the failed pieces of
   * its text with it, from the first of them on and in order; the first that fails again stops them.
   */
  resend(qc: QueryClient, { chatId, key }: FailedSendInput): Promise<ResponseRecord<Envelope<Message>> | undefined> | null {
    const chosen = failedSends.list(chatId).find((m) => messageKey(m) === key);
    if (!chosen) return null;
    const sendOne = (k: string) => {
      const failed = failedSends.take(chatId, k);
      if (!failed) return Promise.resolve(undefined);
      messageService.removeMessages(qc, chatId, (m) => messageKey(m) === k);
      const reply = failed.reply_to_message ?? null;
      const sent = messageActions.sendText(qc, {
        text: failed.text,
        chatId,
        replyMessage: reply,
        params: reply && !isLocalId(reply.id) ? { reply_to_message_id: reply.id } : undefined,
        key: k,
        series: failed.series,
      });
      // the pieces still waiting stay after the one on its way
      restoreFailedSends(qc, chatId);
      return sent;
    };
    const series = chosen.series;
    if (!series) return sendOne(key);
    // one run per text at a time: a second press waits for the first, so the pieces never cross
    const run = (seriesRuns.get(series.id) ?? Promise.resolve())
      .catch(() => undefined)
      .then(() => {
        const keys = failedSends
          .list(chatId)
          .filter((m) => m.series?.id === series.id)
          .sort((a, b) => a.series!.piece - b.series!.piece)
          .map(messageKey);
        return keys.reduce<Promise<ResponseRecord<Envelope<Message>> | undefined>>((before, k) => before.then(() => sendOne(k)), Promise.resolve(undefined));
      });
    seriesRuns.set(series.id, run);
    void run.catch(() => undefined).then(() => seriesRuns.get(series.id) === run && seriesRuns.delete(series.id));
    return run;
  },

  /** Forgets a failed text for good. */
  discard(qc: QueryClient, { chatId, key }: FailedSendInput): void {
    failedSends.take(chatId, key);
    messageService.removeMessages(qc, chatId, (m) => messageKey(m) === key);
  },

  async sendFiles(qc: QueryClient, { files, chatId, params, signal }: SendFileInput): Promise<ResponseRecord<Envelope<Message>>> {
    const answer = record(
      await axiosClient.post<Envelope<Message>>(`${C}/${chatId}/file_message`, files, {
        params: params?.reply_to_message_id ? { reply_to_message_id: params.reply_to_message_id } : undefined,
        signal,
      }),
    );
    if (answer.data?.data) messageService.prependMessages(qc, chatId, [answer.data.data]);
    return answer;
  },

  async forward(qc: QueryClient, { messages, chatId, filesIds }: ForwardInput) {
    const wanted = filesIds?.length ? new Set(filesIds) : null;
    const placeholders = messages.map((m) =>
      mockMessage({
        author: m.author as User,
        text: m.text,
        files: wanted ? (m.files ?? []).filter((f) => wanted.has(f.id)) : m.files ?? null,
        type: m.type,
        reply: m.reply_to_message ?? null,
        forward: m,
        chatId,
      }),
    );
    messageService.prependMessages(qc, chatId, placeholders);
    try {
      const answer = record(
        await axiosClient.post(`${C}/${chatId}/messages/forward`, {
          forward_from_message_ids: messages.map((m) => m.id),
          ...(filesIds?.length ? { files: filesIds } : {}),
        }),
      );
      // the refetch brings the forwarded copies; placeholders held aside during a jump must not return
      const local = new Set(placeholders.map((p) => p.id));
      parkedMessages.edit(chatId, (held) => held.filter((m) => !local.has(m.id)));
      await qc.invalidateQueries({ queryKey: messageKeys.messages(chatId), exact: true });
      return answer;
    } catch (error) {
      const local = new Set(placeholders.map((p) => p.id));
      parkedMessages.edit(chatId, (held) => held.filter((m) => !local.has(m.id)));
      messageService.removeMessages(qc, chatId, (m) => !!m.isMock && local.has(m.id));
      throw error;
    }
  },

  async edit(qc: QueryClient, { chatId, messageId, text }: EditInput) {
    const before = messageService.findMessage(qc, chatId, messageId);
    messageService.editMessages(qc, chatId, (m) => m.id === messageId, (m) => ({ ...m, text, is_edited: true }));
    try {
      return record(await axiosClient.post(`${C}/${chatId}/messages/${messageId}`, { text, log_id: logId() }));
    } catch (error) {
      if (before) {
        messageService.editMessages(
          qc,
          chatId,
          (m) => m.id === messageId && m.text === text,
          (m) => ({ ...m, text: before.text, is_edited: before.is_edited }),
        );
      }
      throw error;
    }
  },

  async remove(qc: QueryClient, { messageIds, fromAll, chatId }: DeleteInput) {
    const removed = messageService.locateMessages(qc, chatId, messageIds);
    messageService.removeMessages(qc, chatId, messageIds);
    try {
      return record(await axiosClient.delete(`${C}/${chatId}/messages`, { fromAll, messageIds }));
    } catch (error) {
      restoreMessages(qc, chatId, removed);
      throw error;
    }
  },

  read(qc: QueryClient, { chat_id, message_id }: ReadInput): void {
    // only ids the server gave: a placeholder's local id means nothing to the backend
    const message = message_id ? messageService.findMessage(qc, chat_id, message_id) : undefined;
    if (!message_id || isLocalId(message_id) || message?.isMock) return;
    // one's own message says nothing of what she has read, and the server would count her its reader
    const viewerId = viewerAccess.getViewerId();
    const own = viewerId != null && Number((message?.author as { id?: number } | undefined)?.id) === Number(viewerId);
    if (!own && readMarks.claim(qc, chat_id, message_id)) useWebSocket().sendMessage('MessageRead', { chat_id, message_id, log_id: logId() });
    messageService.editMessages(qc, chat_id, (m) => m.id <= message_id && !m.is_read, (m) => ({ ...m, is_read: true }));
  },

  typing({ chatId }: { chatId: number }): void {
    useWebSocket().sendMessage('Typing', { chat_id: chatId });
  },
};

const typingHandle = { mutate: messageActions.typing };

export class MessageApi {
  handleGetMessages = (input: GetMessagesInput) => useInfiniteQuery(messageQueries.messages(input));
  handleSearchMessages = (input: { chatId: number | null | undefined; text: string }) =>
    useInfiniteQuery(messageQueries.search(input));
  handleGetMessageOrder = (input: { chatId: number | null | undefined; messageId: number | null | undefined }) =>
    useQuery({
      ...messageQueries.order(input),
      select: (r) => (r.status >= 200 && r.status < 300 ? r.data?.data ?? null : null),
    });
  handleGetAudioPosition = (input: { audioId: number | null | undefined; chatId: number | null | undefined }) =>
    useQuery({ ...messageQueries.audioPosition(input), select: (r) => r.data?.meta?.current_page ?? null });
  handleGetAudios = (input: GetMessagesInput) => useInfiniteQuery(messageQueries.audios(input));
  handleSendTextMessage = () => useAction(messageActions.sendText);
  handleSendFileMessage = () => useAction(messageActions.sendFiles);
  handleForwardMessages = () => useAction(messageActions.forward);
  handleEditTextMessage = () => useAction(messageActions.edit);
  handleDeleteMessage = () => useAction(messageActions.remove);
  handleReadMessage = () => {
    const qc = useQueryClient();
    // one handle per query client: effects that depend on it do not run again on every render
    return useMemo(() => ({ mutate: (input: ReadInput) => messageActions.read(qc, input) }), [qc]);
  };
  handleMessageTyping = () => typingHandle;
  handleResendMessage = () => {
    const qc = useQueryClient();
    return useMemo(() => ({ mutate: (input: FailedSendInput) => messageActions.resend(qc, input) }), [qc]);
  };
  handleDiscardMessage = () => {
    const qc = useQueryClient();
    return useMemo(() => ({ mutate: (input: FailedSendInput) => messageActions.discard(qc, input) }), [qc]);
  };
  handleGetMessagesWithChatGpt = chatGptApi.handleGetMessagesWithChatGpt;
  handleSendTextMessageWithChatGpt = chatGptApi.handleSendTextMessageWithChatGpt;
  handleClearHistoryWithChatGpt = chatGptApi.handleClearHistoryWithChatGpt;
}

export const messageApi = new MessageApi();
