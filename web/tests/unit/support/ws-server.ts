import { WebSocketServer, type WebSocket } from 'ws';
import type { AddressInfo } from 'node:net';

type Options = {
  /** Which tokens sign a socket in; any non-empty one by default. */
  accepts?: (token: string) => boolean;
};

/**
 * A loopback socket server with the backend's rule: until an "Auth" frame has succeeded on a
 * connection, its other frames are dropped. `frames` holds what the server took, in order
 * ("Auth" frames included), `dropped` what it threw away.
 */
export async function startWsServer({ accepts = (t) => !!t }: Options = {}) {
  const wss = new WebSocketServer({ host: '127.0.0.1', port: 0 });
  await new Promise<void>((resolve) => wss.once('listening', () => resolve()));
  const connections: { socket: WebSocket; frames: any[]; dropped: any[]; signedIn: boolean }[] = [];
  wss.on('connection', (socket) => {
    const entry = { socket, frames: [] as any[], dropped: [] as any[], signedIn: false };
    connections.push(entry);
    socket.on('message', (raw) => {
      const frame = JSON.parse(raw.toString());
      if (frame?.event === 'Auth') {
        entry.frames.push(frame);
        entry.signedIn = accepts(String(frame.data?.token ?? ''));
        socket.send(JSON.stringify({ event: 'Auth', success: entry.signedIn }));
        return;
      }
      (entry.signedIn ? entry.frames : entry.dropped).push(frame);
    });
  });
  const { port } = wss.address() as AddressInfo;
  return {
    url: `ws://127.0.0.1:${port}/ws`,
    connections,
    /** Ends every open connection from the server side. */
    dropAll: () => connections.forEach((c) => c.socket.terminate()),
    close: () =>
      new Promise<void>((resolve) => {
        for (const c of wss.clients) c.terminate();
        wss.close(() => resolve());
      }),
  };
}
