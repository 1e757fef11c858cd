import { onMessage, sendMessage } from './socket';

export { getSocketConnection, configureSocket, onSocketReady, sendMessage, onMessage } from './socket';
export type { PageSocketDeps } from './socket';
export { createSocketConnection, redact } from './connection';
export type { SocketFrame, FrameListener, SocketConnection, SocketConnectionDeps } from './connection';

/** The one sender and the frame listener of the page's socket; usable in and outside components. */
export function useWebSocket() {
  return { sendMessage, onMessage };
}

export default useWebSocket;
