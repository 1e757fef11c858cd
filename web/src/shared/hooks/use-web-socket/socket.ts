import { createSocketConnection, type FrameListener, type SocketConnection, type SocketConnectionDeps } from './connection';

export type PageSocketDeps = Pick<SocketConnectionDeps, 'url' | 'getToken'>;

let deps: (() => PageSocketDeps) | null = null;
let connection: SocketConnection | null = null;

/** The composition root says where the socket goes and which token signs it in, before first use. */
export function configureSocket(provide: () => PageSocketDeps) {
  deps = provide;
}

/** The page's socket, opened on first use (the area apis use it as their scripts load). */
export function getSocketConnection(): SocketConnection {
  if (!connection) {
    if (!deps) throw new Error('the socket is used before the app has configured it');
    connection = createSocketConnection(deps());
  }
  return connection;
}

export const sendMessage = (event: string, data?: unknown) => getSocketConnection().sendMessage(event, data);
export const onMessage = (listener: FrameListener) => getSocketConnection().onMessage(listener);
export const onSocketReady = (listener: (info: { reconnected: boolean }) => void) => getSocketConnection().onReady(listener);
