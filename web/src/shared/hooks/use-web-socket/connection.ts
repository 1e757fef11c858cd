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

/** Frames held for a socket that is not signed in yet; past this the oldest go. */
const QUEUE_LIMIT = 1000;

/**
 * The page's one socket. The backend drops every frame that comes before a successful "Auth" on a
 * connection, so frames wait in our own queue until then and go out, in order, right after it.
 * Without a token there is nothing to wait for: the queue goes out when the connection opens.
 */
export function createSocketConnection({ url, getToken, WebSocket, logger = console, reconnect }: SocketConnectionDeps) {
  const socket = new ReconnectingWebSocket(url, undefined, { ...reconnect, ...(WebSocket ? { WebSocket } : {}) });
  const listeners: FrameListener[] = [];
  const readyListeners: ((info: { reconnected: boolean }) => void)[] = [];
  const queue: string[] = [];
  let ready = false;
  let openings = 0;
  let announced = 0;

  const write = (event: string, data: unknown) => {
    logger.log(event, JSON.stringify(redact({ event, data })));
    return JSON.stringify({ event, data });
  };
  const flush = () => {
    while (ready && queue.length && socket.readyState === 1) socket.send(queue.shift()!);
  };
  const becomeReady = () => {
    ready = true;
    flush();
    if (announced === openings) return;
    announced = openings;
    for (const listener of readyListeners) {
      try {
        listener({ reconnected: openings > 1 });
      } catch (e) {
        logger.error(e);
      }
    }
  };

  socket.addEventListener('open', () => {
    openings += 1;
    ready = false;
    const token = getToken();
    if (token) socket.send(write('Auth', { token }));
    else becomeReady();
  });
  socket.addEventListener('close', () => {
    ready = false;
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
    if (frame?.event === 'Auth') {
      if (frame.success === true) becomeReady();
      else ready = false;
    }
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
    sendMessage: (event: string, data?: unknown) => {
      const text = write(event, data);
      // A new "Auth" must reach the server itself; every opening sends one with the token held then.
      if (event === 'Auth') {
        if (socket.readyState === 1) socket.send(text);
        return;
      }
      if (ready && socket.readyState === 1) {
        socket.send(text);
        return;
      }
      queue.push(text);
      if (queue.length > QUEUE_LIMIT) queue.shift();
    },
    onMessage: (listener: FrameListener) => {
      listeners.push(listener);
    },
    /** Called each time a connection is signed in (or opened without a token); `reconnected` after the first. */
    onReady: (listener: (info: { reconnected: boolean }) => void) => {
      readyListeners.push(listener);
    },
    get readyState() {
      return socket.readyState;
    },
    /** True while frames go straight out. */
    get ready() {
      return ready && socket.readyState === 1;
    },
  };
}

export type SocketConnection = ReturnType<typeof createSocketConnection>;
