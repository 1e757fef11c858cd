import ReconnectingWebSocket, { type Options } from 'reconnecting-websocket';

export type SocketFrame<D = any> = { event: string; data?: D; success?: boolean; [field: string]: unknown };

export type FrameListener = (frame: SocketFrame) => void;

export type SocketConnectionDeps = {
  url: string;
  /** The access token held at this moment, if any. */
  getToken: () => string | null | undefined;
  /** Only for tests and other runtimes; the browser's own otherwise. */
  WebSocket?: Options['WebSocket'];
  logger?: Pick<Console, 'log' | 'error'>;
  /** Tests shorten the retry delays; the page keeps the library's defaults. */
  reconnect?: Pick<Options, 'minReconnectionDelay' | 'maxReconnectionDelay' | 'connectionTimeout'>;
};

const SECRET_KEY = /token|secret|password/i;

/** A copy safe to print: every token-like field is left out. */
export function redact(value: unknown): unknown {
  if (Array.isArray(value)) return value.map(redact);
  if (value && typeof value === 'object') {
    const out: Record<string, unknown> = {};
    for (const [key, v] of Object.entries(value)) {
      if (!SECRET_KEY.test(key)) out[key] = redact(v);
    }
    return out;
  }
  return value;
}

/**
 * The page's one socket. Frames sent before it opens, or while it is down between retries,
 * wait in the reconnecting socket's queue and go out, in order, before that opening's "Auth".
 */
export function createSocketConnection({ url, getToken, WebSocket, logger = console, reconnect }: SocketConnectionDeps) {
  const socket = new ReconnectingWebSocket(url, undefined, { ...reconnect, ...(WebSocket ? { WebSocket } : {}) });
  const listeners: FrameListener[] = [];

  const write = (event: string, data: unknown) => {
    const text = JSON.stringify({ event, data });
    logger.log(event, JSON.stringify(redact({ event, data })));
    socket.send(text);
  };

  socket.addEventListener('open', () => {
    const token = getToken();
    if (token) write('Auth', { token });
  });

  socket.addEventListener('message', (message) => {
    let frame: SocketFrame;
    try {
      frame = JSON.parse(typeof message.data === 'string' ? message.data : String(message.data));
    } catch (e) {
      logger.error(e);
      return;
    }
    logger.log('socket-event', redact(frame));
    for (const listener of listeners) {
      try {
        listener(frame);
      } catch (e) {
        // A failing handler costs only this frame.
        logger.error(e);
      }
    }
  });

  return {
    socket,
    sendMessage: (event: string, data?: unknown) => write(event, data),
    onMessage: (listener: FrameListener) => {
      listeners.push(listener);
    },
    get readyState() {
      return socket.readyState;
    },
  };
}

export type SocketConnection = ReturnType<typeof createSocketConnection>;
