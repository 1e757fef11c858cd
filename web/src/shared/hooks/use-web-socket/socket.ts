import { appService } from '@/entities/app/lib/service';
import { viewerStore } from '@/entities/viewer/model/store';
import { createSocketConnection, type FrameListener, type SocketConnection } from './connection';

let connection: SocketConnection | null = null;

/** The page's socket, opened on first use (the area apis use it as their scripts load). */
export function getSocketConnection(): SocketConnection {
  connection ??= createSocketConnection({
    url: appService.getUrls().socketUrl,
    getToken: () => viewerStore.getState().tokens.value?.access_token,
  });
  return connection;
}

export const sendMessage = (event: string, data?: unknown) => getSocketConnection().sendMessage(event, data);

export const onMessage = (listener: FrameListener) => getSocketConnection().onMessage(listener);
