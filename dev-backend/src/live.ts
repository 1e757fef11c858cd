import type { WebSocket } from 'ws';
import type { App } from './app.ts';
import type { ChatRec } from './db.ts';
import * as ev from './events.ts';
import type { Conn } from './hub.ts';
import { intOf } from './http.ts';

// What the server does with the frames a client sends.

type Data = Record<string, unknown>;

function authenticate(app: App, conn: Conn, data: Data): void {
  const token = typeof data.token === 'string' ? data.token : '';
  const check = token ? app.tokens.checkAccess(token) : null;
  const user = check?.ok ? app.db.users.get(check.grant.userId) : undefined;
  const previous = conn.userId;
  if (!check?.ok || !user || user.deleted_at) {
    conn.userId = null;
    conn.sessionId = null;
    app.hub.sendRaw(conn, { event: 'Auth', success: false });
  } else {
    conn.userId = user.id;
    conn.sessionId = check.grant.sessionId;
    app.hub.sendRaw(conn, { event: 'Auth', success: true });
    ev.setOnline(app, user, true);
  }
  if (previous !== null && previous !== conn.userId) wentAway(app, previous);
}

/** The user is offline for the peers once no socket of theirs is signed in any more. */
export function wentAway(app: App, userId: number): void {
  const user = app.db.users.get(userId);
  if (user && !app.hub.isOnline(userId)) ev.setOnline(app, user, false);
}

function chatFor(app: App, userId: number, chatId: unknown): ChatRec | undefined {
  const id = intOf(chatId);
  const chat = id === null ? undefined : app.db.chats.get(id);
  return chat && app.db.isMember(chat, userId) ? chat : undefined;
}

/** marks everything up to message_id read for the user and tells every member, the reader's own windows included */
export function readUpTo(app: App, userId: number, chat: ChatRec, messageId: number): boolean {
  const { db } = app;
  const inChat = db.messagesOf(chat.id);
  const newest = inChat.length ? inChat[inChat.length - 1].id : 0;
  const upTo = Math.min(messageId, newest);
  if (upTo <= 0) return false;
  if (upTo > db.readUpTo(chat, userId)) chat.read.set(userId, upTo);
  ev.messageRead(app, chat, upTo, userId);
  return true;
}

function callOf(app: App, chat: ChatRec, callId: unknown) {
  const id = intOf(callId);
  return chat.calls.find((c) => c.id === id);
}

export function joinCall(app: App, userId: number, chat: ChatRec, callId: unknown): boolean {
  const call = callOf(app, chat, callId);
  if (!call) return false;
  if (!call.member_ids.includes(userId)) call.member_ids.push(userId);
  ev.callMembership(app, chat, call, 'JoinedCall', userId);
  return true;
}

export function leaveCall(app: App, userId: number, chat: ChatRec, callId: unknown): boolean {
  const call = callOf(app, chat, callId);
  if (!call) return false;
  call.member_ids = call.member_ids.filter((u) => u !== userId);
  // a call nobody is in any more is over
  if (call.member_ids.length === 0) chat.calls = chat.calls.filter((c) => c !== call);
  ev.callMembership(app, chat, call, 'LeftCall', userId);
  return true;
}

export function callResponse(app: App, fromUserId: number, chat: ChatRec, data: Data): boolean {
  const call = callOf(app, chat, data.call_id);
  const to = intOf(data.to_user_id);
  const response = data.response;
  if (!call || to === null || !app.db.isMember(chat, to)) return false;
  if (response !== 'accepted' && response !== 'reject' && response !== 'timeout') return false;
  app.hub.toUsers([to], 'CallResponse', () => ({
    call_id: call.id,
    chat_id: chat.id,
    room_id: call.room,
    to_user_id: to,
    // the sender is who the socket signed in as, whatever the frame says
    from_user_id: fromUserId,
    response,
  }));
  return true;
}

export function handleFrame(app: App, conn: Conn, text: string): void {
  let frame: { event?: unknown; data?: unknown };
  try {
    frame = JSON.parse(text);
  } catch {
    return;
  }
  if (!frame || typeof frame !== 'object') return;
  const data = (frame.data && typeof frame.data === 'object' ? frame.data : {}) as Data;
  if (frame.event === 'Auth') return authenticate(app, conn, data);
  const userId = conn.userId;
  if (userId === null) return;
  if (conn.sessionId && !app.db.sessions.has(conn.sessionId)) {
    conn.userId = null;
    conn.sessionId = null;
    wentAway(app, userId);
    return;
  }
  switch (frame.event) {
    case 'ChatListenersUpdated': {
      const sub = intOf(data.sub);
      const unsub = intOf(data.unsub);
      if (sub !== null && chatFor(app, userId, sub)) conn.subs.add(sub);
      if (unsub !== null) conn.subs.delete(unsub);
      return;
    }
    case 'MessageRead': {
      const chat = chatFor(app, userId, data.chat_id);
      const id = intOf(data.message_id);
      if (chat && id !== null) readUpTo(app, userId, chat, id);
      return;
    }
    case 'Typing': {
      const chat = chatFor(app, userId, data.chat_id);
      if (!chat) return;
      // One socket could flood every member otherwise: at most one per user and chat per interval,
      // across all of the user's sockets; the rest are dropped.
      const key = `${userId}:${chat.id}`;
      const now = Date.now();
      const last = app.typingRelayed.get(key);
      if (last !== undefined && now - last < app.config.typingRelayMs) return;
      app.typingRelayed.set(key, now);
      ev.typing(app, chat, userId);
      return;
    }
    case 'CallResponse': {
      const chat = chatFor(app, userId, data.chat_id);
      if (chat) callResponse(app, userId, chat, data);
      return;
    }
    case 'JoinedCall': {
      const chat = chatFor(app, userId, data.chat_id);
      if (chat) joinCall(app, userId, chat, data.call_id);
      return;
    }
    case 'LeftCall': {
      const chat = chatFor(app, userId, data.chat_id);
      if (chat) leaveCall(app, userId, chat, data.call_id);
      return;
    }
    default:
      return;
  }
}

export function attachSocket(app: App, ws: WebSocket): void {
  const conn = app.hub.add(ws);
  ws.on('message', (raw, isBinary) => {
    if (isBinary) return;
    handleFrame(app, conn, raw.toString());
  });
  ws.on('close', () => {
    // a reset has already dropped every connection of the old data
    if (!app.hub.conns.has(conn)) return;
    app.hub.remove(conn);
    if (conn.userId !== null) wentAway(app, conn.userId);
  });
  ws.on('error', () => ws.terminate());
}
