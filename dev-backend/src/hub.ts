import type { WebSocket } from 'ws';

// Socket connections and who they belong to. Every server frame goes to every authenticated socket of each
// recipient, because each window keeps its own cache.

export interface Conn {
  ws: WebSocket;
  userId: number | null;
  sessionId: string | null;
  subs: Set<number>;
}

export type Payload = Record<string, unknown>;

export class Hub {
  readonly conns = new Set<Conn>();

  add(ws: WebSocket): Conn {
    const conn: Conn = { ws, userId: null, sessionId: null, subs: new Set() };
    this.conns.add(conn);
    return conn;
  }

  remove(conn: Conn): void {
    this.conns.delete(conn);
  }

  socketsOf(userId: number): Conn[] {
    return [...this.conns].filter((c) => c.userId === userId);
  }

  isOnline(userId: number): boolean {
    for (const c of this.conns) if (c.userId === userId) return true;
    return false;
  }

  sendRaw(conn: Conn, frame: Payload): void {
    if (conn.ws.readyState === conn.ws.OPEN) conn.ws.send(JSON.stringify(frame));
  }

  /** one frame per recipient, its payload computed for that recipient; no socket gets a frame twice */
  toUsers(userIds: Iterable<number>, event: string, payload: (userId: number) => Payload | null): void {
    const seen = new Set<number>();
    for (const uid of userIds) {
      if (seen.has(uid)) continue;
      seen.add(uid);
      const sockets = this.socketsOf(uid);
      if (sockets.length === 0) continue;
      const data = payload(uid);
      if (data === null) continue;
      const text = JSON.stringify({ event, data });
      for (const c of sockets) if (c.ws.readyState === c.ws.OPEN) c.ws.send(text);
    }
  }

  /** sockets of a session that ended stay open but lose their sign-in */
  signOutSession(sessionId: string): number[] {
    const users: number[] = [];
    for (const c of this.conns) {
      if (c.sessionId === sessionId) {
        if (c.userId !== null) users.push(c.userId);
        c.userId = null;
        c.sessionId = null;
      }
    }
    return users;
  }

  signOutUser(userId: number): void {
    for (const c of this.conns) {
      if (c.userId === userId) {
        c.userId = null;
        c.sessionId = null;
      }
    }
  }

  closeAll(): void {
    for (const c of this.conns) c.ws.terminate();
    this.conns.clear();
  }
}
