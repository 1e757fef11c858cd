import { WebSocketServer, type WebSocket } from 'ws';
import type { AddressInfo } from 'node:net';

/** A loopback socket server that records every frame of every connection, in arrival order. */
export async function startWsServer() {
  const wss = new WebSocketServer({ host: '127.0.0.1', port: 0 });
  await new Promise<void>((resolve) => wss.once('listening', () => resolve()));
  const connections: { socket: WebSocket; frames: any[] }[] = [];
  wss.on('connection', (socket) => {
    const entry = { socket, frames: [] as any[] };
    connections.push(entry);
    socket.on('message', (raw) => entry.frames.push(JSON.parse(raw.toString())));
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
