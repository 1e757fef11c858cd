import type { IncomingMessage, ServerResponse } from 'node:http';
import type { App } from './app.ts';
import { createSession } from './auth.ts';
import { type ChatRec, type FileKind, type UserRec } from './db.ts';
import * as ev from './events.ts';
import { badRequest, HttpError, intList, intOf, notFound, readBody, Router } from './http.ts';
import { callResponse, joinCall, leaveCall, readUpTo } from './live.ts';
import { landscapePng, pdf, voiceWav } from './media.ts';
import { chatView, messageView, sessionView } from './views.ts';

// The control surface of the end-to-end tests, on only when the tests ask for it (TEST_CONTROL=1).

export interface ControlCtx {
  app: App;
  req: IncomingMessage;
  res: ServerResponse;
  url: URL;
}

function userOf(app: App, ref: unknown): UserRec {
  const s = String(ref ?? '');
  const user = /^\d+$/.test(s) ? app.db.users.get(Number(s)) : app.db.userByNickname(s) ?? app.db.userByPhone(s);
  if (!user || user.deleted_at) throw notFound(`Пользователь ${s} не найден`);
  return user;
}

function chatOf(app: App, user: UserRec, ref: unknown): ChatRec {
  const id = intOf(ref);
  const chat = id === null ? undefined : app.db.chats.get(id);
  if (!chat || !app.db.isMember(chat, user.id)) throw notFound(`Чат ${String(ref)} не найден у пользователя ${user.id}`);
  return chat;
}

const sample: Record<Exclude<FileKind, 'videos'>, () => { name: string; bytes: Buffer; mime: string }> = {
  images: () => ({ name: 'photo.png', bytes: landscapePng(2, 160, 120), mime: 'image/png' }),
  voices: () => ({ name: `${Date.now()}.wav`, bytes: voiceWav(2, 3), mime: 'audio/wav' }),
  audios: () => ({ name: 'track.wav', bytes: voiceWav(3, 5), mime: 'audio/wav' }),
  documents: () => ({ name: 'document.pdf', bytes: pdf(['Test document']), mime: 'application/pdf' }),
};

export function controlRoutes(): Router<ControlCtx> {
  const r = new Router<ControlCtx>();

  r.post('/test/reset', async ({ app, req }) => {
    const body = await readBody(req);
    if (typeof body.data_set === 'string') app.config.dataSet = body.data_set;
    app.reset();
    return { ok: true };
  });

  r.get('/test/users', ({ app }) => ({
    users: [...app.db.users.values()].map((u) => ({
      id: u.id,
      nickname: u.nickname,
      first_name: u.first_name,
      last_name: u.last_name,
      phone: u.phone,
      deleted: u.deleted_at !== null,
      // a socket of theirs is signed in: what a test waits for before sending frames only a signed-in socket gets
      online: app.hub.isOnline(u.id),
    })),
  }));

  r.get('/test/chats', ({ app, url }) => {
    const user = userOf(app, url.searchParams.get('user'));
    return {
      chats: app.db.chatsOf(user.id).map((c) => {
        const v = chatView(app.db, c, user.id);
        return { id: c.id, name: v.name, is_group: c.is_group, company_id: c.company_id, pending_messages_count: v.pending_messages_count, messages_count: v.messages_count };
      }),
    };
  });

  r.get('/test/sessions', ({ app, url }) => {
    const user = userOf(app, url.searchParams.get('user'));
    return { sessions: [...app.db.sessions.values()].filter((s) => s.user_id === user.id).map((s) => sessionView(s, undefined)) };
  });

  // a token pair without the sign-in pages
  r.post('/test/login', async ({ app, req }) => {
    const body = await readBody(req);
    const user = userOf(app, body.user);
    const session = createSession(app, user.id, req, {
      device_name: typeof body.device_name === 'string' ? encodeURI(body.device_name) : 'Linux',
      location: typeof body.location === 'string' ? encodeURI(body.location) : '',
    });
    return { ...app.tokens.issue(user.id, session.id), session_id: session.id, user_id: user.id };
  });

  r.post('/test/expire-tokens', async ({ app, req }) => {
    const body = await readBody(req);
    const user = userOf(app, body.user);
    if (body.refresh === true) {
      app.tokens.revokeUser(user.id);
      return { revoked: true };
    }
    return { expired: app.tokens.expireUser(user.id) };
  });

  r.post('/test/fail', async ({ app, req }) => {
    const body = await readBody(req);
    const status = intOf(body.status) ?? 500;
    if (typeof body.path !== 'string' || !body.path) throw badRequest('Нужен path', 'path');
    if (status < 100 || status > 599) throw badRequest('Неверный status', 'status');
    const rule = app.addFailure(typeof body.method === 'string' ? body.method : '*', body.path, status, intOf(body.count) ?? 1, body.body);
    return { id: rule.id };
  });
  r.post('/test/release', async ({ app, req }) => {
    const body = await readBody(req);
    app.release = body.release ?? null;
    return { ok: true };
  });

  // answers held back: {method?, path, ms, count?} (count 0: until reset)
  r.post('/test/slow', async ({ app, req }) => {
    const body = await readBody(req);
    const ms = intOf(body.ms) ?? 0;
    if (typeof body.path !== 'string' || !body.path) throw badRequest('Нужен path', 'path');
    if (ms <= 0 || ms > 60000) throw badRequest('Неверный ms', 'ms');
    app.addDelay(typeof body.method === 'string' ? body.method : '*', body.path, ms, intOf(body.count) ?? 1);
    return { ok: true };
  });

  r.get('/test/slow', ({ app }) => ({ held: app.heldCount() }));

  // every held answer goes now
  r.delete('/test/slow', ({ app }) => {
    app.releaseHeld();
    return { ok: true };
  });

  r.delete('/test/fail', ({ app }) => {
    app.failures = [];
    app.releaseHeld();
    return { ok: true };
  });

  // a demo user acting, so that live updates can be driven from a test
  r.post('/test/as/:user/send', async ({ app, req }, p) => {
    const user = userOf(app, p.user);
    const body = await readBody(req);
    const chat = chatOf(app, user, body.chat_id);
    const type = typeof body.type === 'string' ? body.type : 'text';
    const text = typeof body.text === 'string' ? body.text : '';
    let fileIds: number[] = [];
    if (type !== 'text') {
      const make = sample[type as keyof typeof sample];
      if (!make) throw badRequest('type: text, images, voices, audios или documents', 'type');
      const s = make();
      // a name of the test's own, shown as it stands (with the sample's bytes)
      const name = typeof body.file_name === 'string' && body.file_name ? body.file_name : s.name;
      const ext = name.split('.').pop() ?? '';
      const file = app.db.addFile({ name, extension: ext, kind: type as FileKind, user_id: user.id, chat_id: chat.id }, { bytes: s.bytes, mime: s.mime });
      // as a server that does not measure pictures answers
      if (body.no_size === true) {
        delete file.width;
        delete file.height;
      }
      fileIds = [file.id];
    } else if (!text.trim()) throw badRequest('Нужен text', 'text');
    const reply = intOf(body.reply_to_message_id);
    if (reply !== null && app.db.messages.get(reply)?.chat_id !== chat.id) throw badRequest('Сообщение для ответа не найдено', 'reply_to_message_id');
    const m = app.db.addMessage({ chat_id: chat.id, author_id: user.id, text, type: type as 'text', file_ids: fileIds, reply_to_id: reply });
    ev.messageCreated(app, m, null);
    return { data: messageView(app.db, m, user.id) };
  });

  r.post('/test/as/:user/read', async ({ app, req }, p) => {
    const user = userOf(app, p.user);
    const body = await readBody(req);
    const chat = chatOf(app, user, body.chat_id);
    const id = intOf(body.message_id) ?? app.db.lastMessage(chat.id)?.id ?? 0;
    return { ok: readUpTo(app, user.id, chat, id), message_id: id };
  });

  r.post('/test/as/:user/type', async ({ app, req }, p) => {
    const user = userOf(app, p.user);
    const chat = chatOf(app, user, (await readBody(req)).chat_id);
    ev.typing(app, chat, user.id);
    return { ok: true };
  });

  r.post('/test/as/:user/call', async ({ app, req }, p) => {
    const user = userOf(app, p.user);
    const body = await readBody(req);
    const chat = chatOf(app, user, body.chat_id);
    const members = app.db.memberUserIds(chat).filter((u) => u !== user.id);
    const targets = body.targets === undefined ? members : intList(body.targets).filter((u) => members.includes(u));
    const room = typeof body.room === 'string' && /^[A-Za-z0-9]{1,64}$/.test(body.room) ? body.room : `room${Date.now()}${Math.random().toString(36).slice(2, 10)}`;
    const call = { id: app.db.next('call'), chat_id: chat.id, room, initiator_id: user.id, targets, member_ids: [user.id], created_at: new Date().toISOString() };
    chat.calls.push(call);
    ev.callCreated(app, chat, call);
    return { call_id: call.id, room, chat_id: chat.id };
  });

  r.post('/test/as/:user/call-response', async ({ app, req }, p) => {
    const user = userOf(app, p.user);
    const body = await readBody(req);
    const chat = chatOf(app, user, body.chat_id);
    const call = chat.calls.find((c) => c.id === intOf(body.call_id));
    if (!call) throw notFound('Звонок не найден');
    const ok = callResponse(app, user.id, chat, { ...body, to_user_id: body.to_user_id ?? call.initiator_id });
    if (!ok) throw badRequest('Ответ не отправлен');
    return { ok };
  });

  r.post('/test/as/:user/join-call', async ({ app, req }, p) => {
    const user = userOf(app, p.user);
    const body = await readBody(req);
    return { ok: joinCall(app, user.id, chatOf(app, user, body.chat_id), body.call_id) };
  });

  r.post('/test/as/:user/leave-call', async ({ app, req }, p) => {
    const user = userOf(app, p.user);
    const body = await readBody(req);
    return { ok: leaveCall(app, user.id, chatOf(app, user, body.chat_id), body.call_id) };
  });

  r.post('/test/as/:user/online', async ({ app, req }, p) => {
    const user = userOf(app, p.user);
    const body = await readBody(req);
    ev.setOnline(app, user, body.online !== false);
    return { ok: true };
  });

  r.post('/test/as/:user/edit', async ({ app, req }, p) => {
    const user = userOf(app, p.user);
    const body = await readBody(req);
    const m = app.db.messages.get(intOf(body.message_id) ?? -1);
    if (!m || m.author_id !== user.id || m.deleted) throw notFound('Сообщение не найдено');
    if (typeof body.text !== 'string' || !body.text.trim()) throw badRequest('Нужен text', 'text');
    m.text = body.text;
    m.is_edited = true;
    ev.messageUpdated(app, app.db.chats.get(m.chat_id)!, m);
    return { ok: true };
  });

  r.post('/test/as/:user/delete', async ({ app, req }, p) => {
    const user = userOf(app, p.user);
    const body = await readBody(req);
    const chat = chatOf(app, user, body.chat_id);
    const ids = intList(body.message_ids).filter((id) => {
      const m = app.db.messages.get(id);
      return m && m.chat_id === chat.id && m.author_id === user.id && !m.deleted;
    });
    for (const id of ids) app.db.messages.get(id)!.deleted = true;
    if (ids.length) ev.messagesDeleted(app, chat, ids);
    return { messageIds: ids };
  });

  r.post('/test/as/:user/profile', async ({ app, req }, p) => {
    const user = userOf(app, p.user);
    const body = await readBody(req);
    const fields = (['first_name', 'last_name', 'about', 'avatar'] as const).filter((f) => typeof body[f] === 'string');
    if (!fields.length) throw new HttpError(422, 'Нечего менять');
    for (const f of fields) user[f] = body[f] as string;
    ev.userUpdated(app, user, fields);
    return { ok: true };
  });

  return r;
}
