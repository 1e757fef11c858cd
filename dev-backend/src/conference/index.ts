import { readFileSync } from 'node:fs';
import https from 'node:https';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { WebSocketServer, type WebSocket } from 'ws';
import { listen } from '../http.ts';
import { developmentCertificate } from './cert.ts';

// A stand-in for the video-conference server: its external API script, a room page, and the signalling that
// joins the participants of one room by real peer connections.

const here = path.dirname(fileURLToPath(import.meta.url));
const file = (name: string) => readFileSync(path.join(here, 'public', name));
const files: Record<string, { bytes: Buffer; mime: string }> = {
  '/external_api.js': { bytes: file('external_api.js'), mime: 'text/javascript; charset=utf-8' },
  '/room.js': { bytes: file('room.js'), mime: 'text/javascript; charset=utf-8' },
};
const roomPage = file('room.html');
const ROOM_NAME = /^\/[A-Za-z0-9_-]{1,100}$/;

export interface Conference {
  port: number;
  origin: string;
  /** participants per room, for tests */
  rooms(): Map<string, number>;
  close(): Promise<void>;
}

interface Participant {
  id: string;
  name: string;
  room: string;
  ws: WebSocket;
}

export async function startConference(opts: { port: number; host: string; log?: (line: string) => void }): Promise<Conference> {
  const log = opts.log ?? ((line: string) => console.log(line));
  const server = https.createServer(developmentCertificate(), (req, res) => {
    const url = new URL(req.url ?? '/', 'https://localhost');
    res.on('finish', () => log(`conference ${req.method} ${url.pathname} ${res.statusCode}`));
    if (req.method !== 'GET' && req.method !== 'HEAD') return void res.writeHead(405).end();
    const hit = files[url.pathname];
    if (hit) {
      res.writeHead(200, { 'content-type': hit.mime, 'cache-control': 'no-cache', 'access-control-allow-origin': '*' });
      return void res.end(hit.bytes);
    }
    if (url.pathname === '/health') return void res.writeHead(200, { 'content-type': 'application/json' }).end('{"status":"ok"}');
    if (ROOM_NAME.test(url.pathname)) {
      res.writeHead(200, {
        'content-type': 'text/html; charset=utf-8',
        'cache-control': 'no-store',
        'content-security-policy': "default-src 'self'; img-src * data: blob:; media-src * blob:; style-src 'unsafe-inline'; connect-src 'self' wss:",
      });
      return void res.end(roomPage);
    }
    res.writeHead(404, { 'content-type': 'text/plain; charset=utf-8' }).end('not found');
  });

  const participants = new Map<string, Participant>();
  let nextId = 1;
  const inRoom = (room: string) => [...participants.values()].filter((p) => p.room === room);
  const sendTo = (p: Participant, msg: unknown) => {
    if (p.ws.readyState === p.ws.OPEN) p.ws.send(JSON.stringify(msg));
  };

  const wss = new WebSocketServer({ noServer: true, maxPayload: 256 * 1024 });
  wss.on('connection', (ws: WebSocket) => {
    let me: Participant | null = null;
    const leave = () => {
      if (!me) return;
      participants.delete(me.id);
      for (const p of inRoom(me.room)) sendTo(p, { type: 'left', id: me.id });
      me = null;
    };
    ws.on('message', (raw) => {
      let msg: any;
      try {
        msg = JSON.parse(String(raw));
      } catch {
        return;
      }
      if (!msg || typeof msg.type !== 'string') return;
      if (msg.type === 'join' && !me) {
        const room = typeof msg.room === 'string' && ROOM_NAME.test(`/${msg.room}`) ? msg.room : null;
        if (!room) return void ws.close(1008, 'room');
        const name = typeof msg.name === 'string' ? msg.name.slice(0, 200) : '';
        const others = inRoom(room);
        me = { id: `p${nextId++}`, name, room, ws };
        participants.set(me.id, me);
        sendTo(me, { type: 'welcome', id: me.id, peers: others.map((p) => ({ id: p.id, name: p.name })) });
        for (const p of others) sendTo(p, { type: 'joined', id: me.id, name });
        return;
      }
      if (!me) return;
      if (msg.type === 'leave') return leave();
      if (msg.type === 'offer' || msg.type === 'answer' || msg.type === 'candidate') {
        // relayed only inside one room, and always stamped with the real sender
        const to = typeof msg.to === 'string' ? participants.get(msg.to) : undefined;
        if (!to || to.room !== me.room) return;
        sendTo(to, { type: msg.type, from: me.id, name: me.name, sdp: msg.sdp, candidate: msg.candidate });
      }
    });
    ws.on('close', leave);
    ws.on('error', leave);
  });
  server.on('upgrade', (req, socket, head) => {
    let pathname = '';
    try {
      pathname = new URL(req.url ?? '/', 'https://localhost').pathname;
    } catch {
      /* a malformed address is refused below */
    }
    if (pathname !== '/signal') return void socket.destroy();
    wss.handleUpgrade(req, socket, head, (ws) => wss.emit('connection', ws, req));
  });

  const port = await listen(server, opts.port, opts.host);
  return {
    port,
    origin: `https://localhost:${port}`,
    rooms() {
      const counts = new Map<string, number>();
      for (const p of participants.values()) counts.set(p.room, (counts.get(p.room) ?? 0) + 1);
      return counts;
    },
    close: () =>
      new Promise<void>((resolve) => {
        for (const p of participants.values()) p.ws.terminate();
        wss.close();
        server.closeAllConnections();
        server.close(() => resolve());
      }),
  };
}
