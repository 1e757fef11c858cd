import { infiniteQueryOptions, queryOptions, useInfiniteQuery, useQuery, type QueryClient } from '@tanstack/react-query';
import { axiosClient } from '@/shared/lib/axios-client';
import { useWebSocket } from '@/shared/hooks/use-web-socket';
import { getFormData, objectToFormData } from '@/shared/lib/helpers';
import { chatKeys, chats_limit, companyListName } from '../lib/constants';
import { chatService } from '../lib/service';
import { nextPageOf, previousPageOf, record, useAction } from '../lib/query';
import type { File } from '@/entities/message';
import type {
  Chat,
  ChatFilesType,
  ChatListName,
  ChatsTypes,
  Envelope,
  PageEnvelope,
  ResponseRecord,
  TotalPendingMessages,
} from './types';

const C = '/api/v2/chats';

type Answer<T> = ResponseRecord<Envelope<T>>;

const pagedList = (name: ChatListName, path: string, enabled = true) =>
  infiniteQueryOptions({
    queryKey: chatKeys.list(name),
    queryFn: async ({ pageParam }) =>
      record(await axiosClient.get<PageEnvelope<Chat>>(path, { params: { per_page: chats_limit, page: pageParam } })),
    initialPageParam: 0,
    getNextPageParam: nextPageOf,
    getPreviousPageParam: previousPageOf,
    staleTime: Infinity,
    enabled,
  });

export type SearchChatInput = { pattern: string; type?: ChatsTypes | null; companyId?: number | null };

export function searchPathPart(type: ChatsTypes, companyId?: number | null): string {
  if (type === 'personal') return '/contacts';
  if (type === 'company') return `/company/${companyId}`;
  return '';
}

/** Query options of every chat query, for hooks and for code outside components. */
export const chatQueries = {
  chat: (chatId: number | string | null | undefined) => {
    const id = Number(chatId);
    return queryOptions({
      queryKey: chatKeys.chat(id),
      queryFn: async () => record(await axiosClient.get<Envelope<Chat>>(`${C}/${id}`)),
      enabled: Number.isFinite(id) && id !== 0 && Number.isInteger(id),
      staleTime: Infinity,
    });
  },
  withUser: (userId: number | null | undefined) =>
    queryOptions({
      queryKey: chatKeys.withUser(Number(userId)),
      queryFn: async () => record(await axiosClient.get<Envelope<Chat | null>>(`${C}/chat/with-user/${userId}`)),
      enabled: !!userId,
      staleTime: Infinity,
    }),
  withEmployee: (employeeId: number | null | undefined) =>
    queryOptions({
      queryKey: chatKeys.withEmployee(Number(employeeId)),
      queryFn: async () =>
        record(await axiosClient.get<Envelope<Chat | null>>(`${C}/chat/with-employee/${employeeId}`)),
      enabled: !!employeeId,
      staleTime: Infinity,
    }),
  search: ({ pattern, type, companyId }: SearchChatInput) => {
    const part = type ? searchPathPart(type, companyId) : '';
    return queryOptions({
      queryKey: chatKeys.search(part, pattern),
      queryFn: async () =>
        record(
          await axiosClient.get<Envelope<Chat[]>>(`/api/v2/search/chats${part}/${encodeURIComponent(pattern)}`),
        ),
      enabled: !!pattern && !!type && (type !== 'company' || !!companyId),
      staleTime: Infinity,
    });
  },
  all: () => pagedList('all', '/api/v3/chats/all'),
  personal: () => pagedList('personal', `${C}/personal`),
  company: (companyId: number | null | undefined) =>
    pagedList(companyListName(Number(companyId)), `${C}/for-company/${companyId}`, !!companyId),
  totalPending: () =>
    queryOptions({
      queryKey: chatKeys.totalPending(),
      queryFn: async () => record(await axiosClient.get<Envelope<TotalPendingMessages>>(`${C}/total-pending-messages`)),
      staleTime: Infinity,
    }),
  files: (chatId: number | null | undefined, filesType: ChatFilesType | null | undefined) =>
    queryOptions({
      queryKey: chatKeys.files(Number(chatId), String(filesType)),
      queryFn: async () => record(await axiosClient.get<Envelope<File[]>>(`${C}/${chatId}/files/${filesType}`)),
      enabled: !!chatId && !!filesType,
    }),
};

export type CreatePersonalChatInput = {
  user_ids: number[];
  is_group: boolean;
  name?: string;
  avatar?: Blob | null;
  description?: string;
};
export type CreateCompanyChatInput = {
  companyId: number;
  body: Omit<CreatePersonalChatInput, 'user_ids'> & { employee_ids: number[] };
};
export type ChatRef = { chatId: number; type?: ChatsTypes; companyId?: number | null };

const listsOfNewChat = (chat: Chat, fallbackCompanyId?: number | null): ChatListName[] => {
  const companyId = chat.company_id ?? fallbackCompanyId;
  return companyId ? ['all', companyListName(companyId)] : ['all', 'personal'];
};

const sendChatFrame = (data: { sub: number | null } | { unsub: number }) =>
  useWebSocket().sendMessage('ChatListenersUpdated', data);

/**
 * Mutations as plain functions over a query client: each sends its request and makes its cache
 * edits. A failed request rejects and changes nothing, except the mute, whose mark is set first.
 */
export const chatActions = {
  async createPersonalChat(qc: QueryClient, input: CreatePersonalChatInput): Promise<Answer<Chat>> {
    const answer = record(await axiosClient.post<Envelope<Chat>>(C, objectToFormData(input)));
    const chat = answer.data?.data;
    if (chat) chatService.putChatFirst(qc, chat, listsOfNewChat(chat));
    return answer;
  },
  async createCompanyChat(qc: QueryClient, { companyId, body }: CreateCompanyChatInput): Promise<Answer<Chat>> {
    const answer = record(await axiosClient.post<Envelope<Chat>>(`${C}/for-company/${companyId}`, objectToFormData(body)));
    const chat = answer.data?.data;
    if (chat) chatService.putChatFirst(qc, chat, listsOfNewChat(chat, companyId));
    return answer;
  },
  async addMembersPersonalChat(qc: QueryClient, { chatId, user_ids }: { chatId: number; user_ids: number[] }) {
    const answer = record(await axiosClient.post<Envelope<Chat>>(`${C}/${chatId}/add-members`, { chatId, user_ids }));
    await qc.invalidateQueries({ queryKey: chatKeys.chat(Number(answer.data?.data?.id ?? chatId)), exact: true });
    return answer;
  },
  async addMembersCompanyChat(qc: QueryClient, { chatId, employee_ids }: { chatId: number; employee_ids: number[] }) {
    const answer = record(
      await axiosClient.post<Envelope<Chat>>(`${C}/${chatId}/for-company/add-members`, { chatId, employee_ids }),
    );
    await qc.invalidateQueries({ queryKey: chatKeys.chat(Number(answer.data?.data?.id ?? chatId)), exact: true });
    return answer;
  },
  async removeMemberFromPersonal(qc: QueryClient, { user_ids, chatId }: { user_ids: number[]; chatId: number }) {
    const answer = record(await axiosClient.post(`${C}/${chatId}/remove-members`, { user_ids, chatId }));
    await qc.invalidateQueries({ queryKey: chatKeys.chat(chatId), exact: true });
    return answer;
  },
  async removeMemberFromCompany(qc: QueryClient, { employee_ids, chatId }: { employee_ids: number[]; chatId: number }) {
    const answer = record(await axiosClient.post(`${C}/${chatId}/for-company/remove-members`, { employee_ids, chatId }));
    await qc.invalidateQueries({ queryKey: chatKeys.chat(chatId), exact: true });
    return answer;
  },
  async updateChatName(qc: QueryClient, { chatId, name }: ChatRef & { name: string }) {
    const answer = record(await axiosClient.patch(`${C}/${chatId}/name`, { name }));
    // Every list that holds the chat: "all" and the chat's own, whatever the route shows.
    chatService.updateChatEverywhere(qc, chatId, (chat) => ({ ...chat, name }));
    return answer;
  },
  async updateChatDescription(qc: QueryClient, { chatId, description }: { chatId: number; description: string }) {
    const answer = record(await axiosClient.post(`${C}/${chatId}/description`, { chatId, description }));
    await qc.invalidateQueries({ queryKey: chatKeys.chat(chatId), exact: true });
    return answer;
  },
  async addAvatar(qc: QueryClient, { chatId, img }: { chatId: number; img: Blob }) {
    const answer = record(await axiosClient.post(`${C}/${chatId}/avatar`, getFormData('images', img as globalThis.File)));
    await Promise.all([
      qc.invalidateQueries({ queryKey: chatKeys.chat(chatId), exact: true }),
      chatService.invalidateChatLists(qc),
    ]);
    return answer;
  },
  async chatMute(qc: QueryClient, { value, chatId }: ChatRef & { value: boolean }) {
    chatService.updateChatEverywhere(qc, chatId, (chat) => (chat.is_muted === value ? chat : { ...chat, is_muted: value }));
    return record(await axiosClient.post(`${C}/${chatId}/mute`, {}, { params: { mute: value ? 1 : 0 } }));
  },
  async leaveChat(qc: QueryClient, { chatId }: ChatRef) {
    const answer = record(await axiosClient.patch(`${C}/${chatId}/exit`));
    chatService.removeChatFromLists(qc, chatId);
    return answer;
  },
  async deleteChat(qc: QueryClient, { chatId }: ChatRef) {
    const answer = record(await axiosClient.delete(`${C}/${chatId}`));
    chatService.removeChatFromLists(qc, chatId);
    return answer;
  },
  subscribe: (chatId: number | null) => sendChatFrame({ sub: chatId }),
  unsubscribe: (chatId: number) => sendChatFrame({ unsub: chatId }),
};

const subscribeHandle = { mutate: chatActions.subscribe };
const unsubscribeHandle = { mutate: chatActions.unsubscribe };

export const chatApi = {
  handleGetChat: ({ chatId }: { chatId: number | string | null | undefined }) => useQuery(chatQueries.chat(chatId)),
  handleGetChatWithUser: ({ userId }: { userId: number | null | undefined }) =>
    useQuery({ ...chatQueries.withUser(userId), select: (r) => r.data?.data ?? null }),
  handleGetChatWithEmployee: ({ employeeId }: { employeeId: number | null | undefined }) =>
    useQuery({ ...chatQueries.withEmployee(employeeId), select: (r) => r.data?.data ?? null }),
  handleSearchChat: (input: SearchChatInput) =>
    useQuery({ ...chatQueries.search(input), select: (r) => r.data?.data ?? [] }),
  handleGetAllChats: () => useInfiniteQuery(chatQueries.all()),
  handleGetPersonalChats: () => useInfiniteQuery(chatQueries.personal()),
  handleGetCompanyChats: ({ companyId }: { companyId: number | null | undefined }) =>
    useInfiniteQuery(chatQueries.company(companyId)),
  handleGetTotalPendingMessages: () =>
    useQuery({ ...chatQueries.totalPending(), select: (r) => r.data?.data?.total_pending_messages_count ?? 0 }),
  handleGetChatFiles: ({ chatId, filesType }: { chatId: number | null | undefined; filesType: ChatFilesType | null | undefined }) =>
    useQuery({ ...chatQueries.files(chatId, filesType), select: (r) => r.data?.data ?? [] }),
  handleCreatePersonalChat: () => useAction(chatActions.createPersonalChat),
  handleCreateCompanyChat: () => useAction(chatActions.createCompanyChat),
  handleAddMembersPersonalChat: () => useAction(chatActions.addMembersPersonalChat),
  handleAddMembersCompanyChat: () => useAction(chatActions.addMembersCompanyChat),
  handleRemoveMemberFromPersonal: () => useAction(chatActions.removeMemberFromPersonal),
  handleRemoveMemberFromCompany: () => useAction(chatActions.removeMemberFromCompany),
  handleUpdateChatName: () => useAction(chatActions.updateChatName),
  handleUpdateChatDescription: () => useAction(chatActions.updateChatDescription),
  handleAddAvatar: () => useAction(chatActions.addAvatar),
  handleChatMute: () => useAction(chatActions.chatMute),
  handleLeaveChat: () => useAction(chatActions.leaveChat),
  handleDeleteChat: () => useAction(chatActions.deleteChat),
  // the same handle on every render, so effects that depend on it run once
  handleSubscribeToChat: () => subscribeHandle,
  handleUnsubscribeFromChat: () => unsubscribeHandle,
};
