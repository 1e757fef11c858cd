import type { App } from './app.ts';
import { iso, type CallRec, type ChatRec, type MessageRec, type UserRec } from './db.ts';
import { chatView, messageView, userView } from './views.ts';

// Server frames after the changes that cause them, each computed for its recipient.

export function messageCreated(app: App, m: MessageRec, fromSessionId: string | null): void {
  const { db, hub } = app;
  const chat = db.chats.get(m.chat_id)!;
  hub.toUsers(db.memberUserIds(chat), 'MessageCreated', (uid) => {
    const message = messageView(db, m, uid);
    return {
      message,
      extra_info: {
        is_read: message.is_read,
        // silent when the chat, the recipient's notifications everywhere, or the author as their contact is muted
        muted: chat.muted.has(uid) || !!db.users.get(uid)?.muted || !!db.contactOf(uid, m.author_id)?.muted,
        contact_name: uid === m.author_id ? '' : db.contactName(uid, m.author_id),
        written_from_session_id: fromSessionId,
        total_pending_messages_count: db.totalPending(uid),
      },
    };
  });
}

export function messageRead(app: App, chat: ChatRec, messageId: number, readerId: number): void {
  const { db, hub } = app;
  hub.toUsers(db.memberUserIds(chat), 'MessageRead', (uid) => ({
    chat_id: chat.id,
    message_id: messageId,
    read_user_id: readerId,
    extra_info: {
      chat_pending_messages_count: db.pendingCount(chat, uid),
      total_pending_messages_count: db.totalPending(uid),
    },
  }));
}

export function lastMessageUpdated(app: App, chat: ChatRec): void {
  const { db, hub } = app;
  const last = db.lastMessage(chat.id);
  hub.toUsers(db.memberUserIds(chat), 'LastMessageUpdated', (uid) => ({
    chat_id: chat.id,
    extra_info: { last_message: last ? messageView(db, last, uid) : null },
  }));
}

export function messageUpdated(app: App, chat: ChatRec, m: MessageRec): void {
  const { db, hub } = app;
  hub.toUsers(db.memberUserIds(chat), 'MessageUpdated', () => ({ chat_id: chat.id, message_id: m.id }));
  if (db.lastMessage(chat.id)?.id === m.id) lastMessageUpdated(app, chat);
}

export function messagesDeleted(app: App, chat: ChatRec, ids: number[]): void {
  const { db, hub } = app;
  // unread messages may be among them: each member gets the new counts, as after a read
  hub.toUsers(db.memberUserIds(chat), 'MessagesDeleted', (uid) => ({
    chat_id: chat.id,
    messageIds: ids,
    extra_info: {
      chat_pending_messages_count: db.pendingCount(chat, uid),
      total_pending_messages_count: db.totalPending(uid),
    },
  }));
  lastMessageUpdated(app, chat);
}

export function typing(app: App, chat: ChatRec, userId: number): void {
  const { db, hub } = app;
  const others = db.memberUserIds(chat).filter((u) => u !== userId);
  hub.toUsers(others, 'Typing', (uid) => ({
    chat_id: chat.id,
    user_id: userId,
    extra_info: { contact_name: db.displayName(uid, userId) },
  }));
}

type ChatField = keyof ReturnType<typeof chatView>;

export function chatUpdated(app: App, chat: ChatRec, fields: ChatField[]): void {
  const { db, hub } = app;
  hub.toUsers(db.memberUserIds(chat), 'ChatUpdated', (uid) => {
    const view = chatView(db, chat, uid);
    return { chat_id: chat.id, updated_values: Object.fromEntries(fields.map((f) => [f, view[f]])) };
  });
}

export function chatCreated(app: App, chat: ChatRec, userIds = app.db.memberUserIds(chat)): void {
  const { db, hub } = app;
  hub.toUsers(userIds, 'ChatCreated', (uid) => ({ chat: chatView(db, chat, uid) }));
}

export function chatDeleted(app: App, chatId: number, userIds: number[]): void {
  app.hub.toUsers(userIds, 'ChatDeleted', () => ({ chat_id: chatId }));
}

export function chatMembers(app: App, chat: ChatRec, event: 'ChatMembersCreated' | 'ChatMembersDeleted', userIds: number[]): void {
  app.hub.toUsers(userIds, event, () => ({ chat_id: chat.id }));
}

/** users who share at least one chat with this one */
export function peersOf(app: App, userId: number): number[] {
  const out = new Set<number>();
  for (const chat of app.db.chatsOf(userId)) for (const uid of app.db.memberUserIds(chat)) out.add(uid);
  return [...out];
}

export function userUpdated(app: App, user: UserRec, fields: Array<keyof UserRec>): void {
  const { db, hub } = app;
  hub.toUsers(peersOf(app, user.id), 'UserUpdated', (uid) => {
    const view = userView(db, user, uid);
    return { user_id: user.id, updated_values: Object.fromEntries(fields.filter((f) => f in view).map((f) => [f, view[f]])) };
  });
}

export function setOnline(app: App, user: UserRec, online: boolean): void {
  if (user.is_online === online) return;
  user.is_online = online;
  user.last_active = iso();
  userUpdated(app, user, ['is_online', 'last_active']);
}

export function callCreated(app: App, chat: ChatRec, call: CallRec): void {
  const { db, hub } = app;
  hub.toUsers(call.targets, 'CallCreated', (uid) => {
    const view = chatView(db, chat, uid);
    return {
      call_id: call.id,
      chat: { id: chat.id, avatar: view.avatar, name: view.name, is_group: chat.is_group },
      extra_info: { for_user_id: call.initiator_id, tolvek_video_room: call.room },
    };
  });
}

export function callMembership(app: App, chat: ChatRec, call: CallRec, event: 'JoinedCall' | 'LeftCall', userId: number): void {
  const { db, hub } = app;
  hub.toUsers(db.memberUserIds(chat), event, () => ({
    user_id: userId,
    extra_info: { chat_id: chat.id, call: { id: call.id, room: call.room, member_ids: call.member_ids } },
  }));
}
