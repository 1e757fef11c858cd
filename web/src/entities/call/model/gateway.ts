import type { QueryClient } from '@tanstack/react-query';
import { getSocketConnection, type SocketFrame } from '@/shared/hooks/use-web-socket';
import { viewerStore } from '@/entities/viewer';
import { callStore } from './store';
import type { Responses } from './types';

/** After an "Auth" reply the socket counts as ready this much later. */
export const SOCKET_READY_DELAY = 2000;

let readyTimer: ReturnType<typeof setTimeout> | null = null;

/** Called when this window's socket closes: nothing sent now would reach the backend authenticated. */
export function callSocketClosed(): void {
  if (readyTimer) clearTimeout(readyTimer);
  readyTimer = null;
  callStore.getState().socketReady.set(false);
}

function authAnswered(success: boolean): void {
  if (readyTimer) clearTimeout(readyTimer);
  readyTimer = setTimeout(() => {
    readyTimer = null;
    callStore.getState().socketReady.set(success);
  }, SOCKET_READY_DELAY);
}

/**
 * Readiness is watched from the page's start: the first "Auth" reply usually comes before the app's
 * frame dispatcher is mounted (it waits for the viewer's profile), and a call window answers at once.
 */
export function watchSocketReadiness(): void {
  if (watching) return;
  const connection = getSocketConnection();
  watching = true;
  connection.onMessage((frame) => {
    if (frame.event === 'Auth' && typeof frame.success === 'boolean') authAnswered(frame.success);
  });
  connection.socket.addEventListener('close', callSocketClosed);
  // a socket signed in before we looked counts from now
  if ((connection as { ready?: boolean }).ready) authAnswered(true);
}
let watching = false;

const num = (v: unknown) => (typeof v === 'number' ? v : Number(v));

export function callGateway(frame: SocketFrame, queryClient?: QueryClient): void {
  const store = callStore.getState();
  switch (frame.event) {
    case 'Auth':
      // the readiness watcher has it from the page's start
      if (!watching && typeof frame.success === 'boolean') authAnswered(frame.success);
      return;
    case 'CallCreated': {
      const viewer = viewerStore.getState().viewer.value;
      const data = frame.data ?? {};
      const initiatorId = num(data.extra_info?.for_user_id);
      if (!viewer || initiatorId === num(viewer.id)) return;
      const roomId = data.extra_info?.tolvek_video_room;
      if (typeof roomId !== 'string' || !roomId) return;
      store.incomingCall.set({
        roomId,
        chatId: num(data.chat?.id),
        callId: num(data.call_id),
        avatar: data.chat?.avatar ?? '',
        name: data.chat?.name ?? '',
        initiatorId,
        users_ids: [],
      });
      return;
    }
    case 'CallResponse': {
      const data = frame.data ?? {};
      store.responses.push({ callId: num(data.call_id), response: data.response as Responses });
      return;
    }
    case 'JoinedCall':
    case 'LeftCall': {
      const info = frame.data?.extra_info ?? {};
      const chatId = num(info.chat_id);
      if (!queryClient || !Number.isFinite(chatId)) return;
      void queryClient.invalidateQueries({ queryKey: ['get-chat', chatId] });
      if (info.call?.id !== undefined) void queryClient.invalidateQueries({ queryKey: ['get-call', chatId, num(info.call.id)] });
      return;
    }
    default:
  }
}
