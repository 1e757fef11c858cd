import { renderHook, waitFor } from '@testing-library/react';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import type { ReactNode } from 'react';
import { axios } from '@/shared/lib/axios-client';
import { viewerStore } from '@/entities/viewer';
import { messageApi } from '.';

function wrapper(qc: QueryClient) {
  return ({ children }: { children: ReactNode }) => <QueryClientProvider client={qc}>{children}</QueryClientProvider>;
}

const signIn = (id: number | null) => {
  viewerStore.getState().viewer.set(id === null ? null : ({ id } as never));
  viewerStore.getState().tokens.set({ access_token: `token-${id}`, refresh_token: 'r' });
};

afterEach(() => {
  vi.restoreAllMocks();
  viewerStore.getState().viewer.clear();
  viewerStore.getState().tokens.clear();
});

describe('the bot history', () => {
  it('is asked for the signed-in viewer only, with that viewer\'s token', async () => {
    const get = vi.spyOn(axios, 'get').mockResolvedValue({ data: { history: [{ role: 'user', content: 'привет' }] } });
    signIn(5);
    const { result } = renderHook(() => messageApi.handleGetMessagesWithChatGpt(), { wrapper: wrapper(new QueryClient()) });
    await waitFor(() => expect(result.current.data?.history).toHaveLength(1));
    expect(get).toHaveBeenCalledTimes(1);
    expect(get.mock.calls[0][0]).toMatch(/\/api\/history\/5$/);
    expect(get.mock.calls[0][1]).toEqual({ headers: { Authorization: 'Bearer token-5' } });
  });

  it('asks for nothing without a viewer', () => {
    const get = vi.spyOn(axios, 'get');
    signIn(null);
    const { result } = renderHook(() => messageApi.handleGetMessagesWithChatGpt(), { wrapper: wrapper(new QueryClient()) });
    expect(result.current.fetchStatus).toBe('idle');
    expect(get).not.toHaveBeenCalled();
  });

  it('never shows another viewer\'s cached history', async () => {
    const qc = new QueryClient();
    qc.setQueryData(['get-messages', 'with-chat-gpt', 7], { history: [{ role: 'user', content: 'чужое' }] });
    let release!: (v: unknown) => void;
    vi.spyOn(axios, 'get').mockReturnValue(new Promise((r) => (release = r)) as never);
    signIn(5);
    const { result } = renderHook(() => messageApi.handleGetMessagesWithChatGpt(), { wrapper: wrapper(qc) });
    expect(result.current.data).toBeUndefined();
    release({ data: { history: [] } });
    await waitFor(() => expect(result.current.data?.history).toEqual([]));
  });

  it('names the signed-in viewer in a question', async () => {
    const post = vi.spyOn(axios, 'post').mockResolvedValue({ data: { message: { content: '4' } } });
    signIn(5);
    const { result } = renderHook(() => messageApi.handleSendTextMessageWithChatGpt(), { wrapper: wrapper(new QueryClient()) });
    await result.current.mutateAsync('2 + 2');
    expect(post.mock.calls[0][0]).toMatch(/\/api\/send-text$/);
    expect(post.mock.calls[0][1]).toEqual({ text: '2 + 2', id: 5 });
  });
});
