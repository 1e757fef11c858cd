import { useMutation, useQuery } from '@tanstack/react-query';
import { axios } from '@/shared/lib/axios-client';
import { addresses } from '@/shared/configs/addresses';
import { appService } from '@/entities/app';
import { viewerStore } from '@/entities/viewer';

// The chat-bot service lives outside the messenger's backend: plain requests, no envelope and no
// token refresh, but the viewer's bearer token on each one so the service knows whose history it is.

export type ChatGptLine = { role: 'user' | 'assistant'; content: string };
/** `askedAt`: when the request left; lines added after that moment may be missing from it. */
export type ChatGptHistory = { history: ChatGptLine[]; askedAt?: number };
export type ChatGptAnswer = { message: { content: string } };

/** Where the bot service answers. */
export function chatBotBase(): string {
  const urls = appService.getUrls();
  const prod = addresses.production;
  const onProductionApi = appService.prodApi && urls.backBaseURL === prod.apiBase.replace(/\/+$/, '');
  const base = onProductionApi ? prod.chatBot : addresses.development.chatBot ?? urls.backBaseURL;
  return base.replace(/\/+$/, '');
}

const viewerId = (): number | null => viewerStore.getState().viewer.value?.id ?? null;

function authorized() {
  const token = viewerStore.getState().tokens.value?.access_token;
  return { headers: { Authorization: `Bearer ${token ?? ''}` } };
}

/** Refuses to talk to the service for nobody: a missing viewer would name someone else's history. */
function requireViewer(): number {
  const id = viewerId();
  if (id === null || id === undefined) throw new Error('no viewer');
  return id;
}

export const chatGptRequests = {
  async history(id: number): Promise<ChatGptHistory> {
    const askedAt = Date.now();
    const { data } = await axios.get<ChatGptHistory>(`${chatBotBase()}/api/history/${encodeURIComponent(id)}`, authorized());
    return { history: Array.isArray(data?.history) ? data.history : [], askedAt };
  },
  async send(text: string): Promise<ChatGptAnswer> {
    const id = requireViewer();
    const { data } = await axios.post<ChatGptAnswer>(`${chatBotBase()}/api/send-text`, { text, id }, authorized());
    if (typeof data?.message?.content !== 'string') throw new Error('no answer');
    return data;
  },
  async clear(): Promise<void> {
    const id = requireViewer();
    await axios.post(`${chatBotBase()}/api/clear-history/${encodeURIComponent(id)}`, undefined, authorized());
  },
};

export const chatGptApi = {
  /** The viewer's history; keyed by the viewer too, so another account's cached lines never show. */
  handleGetMessagesWithChatGpt: () => {
    const id = viewerStore.use.viewer().value?.id ?? null;
    return useQuery({
      queryKey: ['get-messages', 'with-chat-gpt', id],
      queryFn: () => chatGptRequests.history(id!),
      enabled: id !== null,
      staleTime: 0,
      refetchOnMount: 'always',
    });
  },
  handleSendTextMessageWithChatGpt: () => useMutation({ mutationFn: (text: string) => chatGptRequests.send(text) }),
  handleClearHistoryWithChatGpt: () => useMutation({ mutationFn: () => chatGptRequests.clear() }),
};
