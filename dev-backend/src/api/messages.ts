import type { App } from '../app.ts';
import { FILE_KINDS, iso, type ChatRec, type FileKind, type MessageRec } from '../db.ts';
import * as ev from '../events.ts';
import { badRequest, forbidden, intList, intOf, notFound, pageOf, readBody, readForm } from '../http.ts';
import { fileView, messageView } from '../views.ts';
import { memberChat, one, type ApiRouter, type Ctx } from './context.ts';
import { storeUpload } from './uploads.ts';

export const MESSAGES_PER_PAGE = 30;
export const MAX_TEXT = 4096;

/** a separator line in the history ("… создал(а) группу"); read by everyone, so it never notifies */
export function systemMessage(app: App, chat: ChatRec, actorId: number, text: string): MessageRec {
  const m = app.db.addMessage({ chat_id: chat.id, author_id: actorId, text, type: 'system' });
  ev.messageCreated(app, m, null);
  return m;
}

/** newest first, as the pages are served */
function newestFirst(app: App, chat: ChatRec): MessageRec[] {
  return app.db.liveMessages(chat.id).reverse();
}

function replyTarget(ctx: Ctx, chat: ChatRec): number | null {
  const raw = ctx.query.get('reply_to_message_id');
  if (raw === null || raw === '') return null;
  const id = intOf(raw);
  const m = id === null ? undefined : ctx.app.db.messages.get(id);
  if (!m || m.chat_id !== chat.id || m.deleted) throw badRequest('Сообщение для ответа не найдено', 'reply_to_message_id');
  return m.id;
}

function created(ctx: Ctx, m: MessageRec) {
  ev.messageCreated(ctx.app, m, ctx.session.id);
  return one(messageView(ctx.app.db, m, ctx.user.id));
}

/** only one's own messages, or any message for the owner of a group */
function mayChange(ctx: Ctx, chat: ChatRec, m: MessageRec, ownOnly: boolean): boolean {
  if (m.author_id === ctx.user.id) return m.type !== 'system' || !ownOnly;
  return !ownOnly && chat.is_group && ctx.app.db.roleOf(chat, ctx.user.id) === 'Owner';
}

export function messageRoutes(r: ApiRouter): void {
  r.get('/api/v2/chats/:chatId/messages', (ctx, p) => {
    const chat = memberChat(ctx, p.chatId);
    const { db } = ctx.app;
    let list = newestFirst(ctx.app, chat);
    const text = ctx.query.get('text');
    if (text !== null) {
      // search: an empty text finds nothing
      const needle = text.trim().toLowerCase();
      list = needle === '' ? [] : list.filter((m) => m.type !== 'system' && m.text.toLowerCase().includes(needle));
    }
    const page = pageOf(list, ctx.query, MESSAGES_PER_PAGE);
    return { data: page.data.map((m) => messageView(db, m, ctx.user.id)), meta: page.meta };
  });

  r.get('/api/v2/chats/:chatId/message/:messageId', (ctx, p) => {
    const chat = memberChat(ctx, p.chatId);
    const list = newestFirst(ctx.app, chat);
    const index = list.findIndex((m) => m.id === Number(p.messageId));
    if (index < 0) throw notFound('Сообщение не найдено');
    const perPage = pageOf([], ctx.query, MESSAGES_PER_PAGE).meta.per_page;
    return one({ ...messageView(ctx.app.db, list[index], ctx.user.id), in_page: Math.floor(index / perPage) + 1 });
  });

  r.post('/api/v2/chats/:chatId/messages', async (ctx, p) => {
    const chat = memberChat(ctx, p.chatId);
    const body = await readBody(ctx.req);
    const text = body.text;
    if (typeof text !== 'string' || text.trim() === '') throw badRequest('Введите текст сообщения', 'text');
    if (text.length > MAX_TEXT) throw badRequest(`Сообщение длиннее ${MAX_TEXT} символов`, 'text');
    const reply = replyTarget(ctx, chat);
    return created(ctx, ctx.app.db.addMessage({ chat_id: chat.id, author_id: ctx.user.id, text, type: 'text', reply_to_id: reply }));
  });

  r.post('/api/v2/chats/:chatId/file_message', async (ctx, p) => {
    const chat = memberChat(ctx, p.chatId);
    const reply = replyTarget(ctx, chat);
    const form = await readForm(ctx.req);
    const kinds = new Set<FileKind>();
    for (const f of form.files) {
      const m = /^files\[(\w+)\](\[\d*\])?$/.exec(f.field);
      if (!m || !(FILE_KINDS as readonly string[]).includes(m[1])) throw badRequest(`Неизвестное поле ${f.field}`, f.field);
      kinds.add(m[1] as FileKind);
    }
    if (kinds.size === 0) throw badRequest('Нет файлов', 'files');
    if (kinds.size > 1) throw badRequest('Файлы одного вида на одно сообщение', 'files');
    const [kind] = kinds;
    const { db } = ctx.app;
    const ids = form.files.map((f) => storeUpload(db, f, kind, ctx.user.id, chat.id).id);
    const text = (form.fields.get('text')?.[0] ?? '').slice(0, MAX_TEXT);
    return created(ctx, db.addMessage({ chat_id: chat.id, author_id: ctx.user.id, text, type: kind, file_ids: ids, reply_to_id: reply }));
  });

  r.post('/api/v2/chats/:chatId/messages/forward', async (ctx, p) => {
    const chat = memberChat(ctx, p.chatId);
    const { db } = ctx.app;
    const body = await readBody(ctx.req);
    const ids = intList(body.forward_from_message_ids);
    if (ids.length === 0) throw badRequest('Нечего пересылать', 'forward_from_message_ids');
    const onlyFiles = body.files === undefined ? null : intList(body.files);
    const originals = ids.map((id) => {
      const m = db.messages.get(id);
      const from = m ? db.chats.get(m.chat_id) : undefined;
      if (!m || m.deleted || !from || !db.isMember(from, ctx.user.id)) throw badRequest(`Сообщение ${id} не найдено`, 'forward_from_message_ids');
      return m;
    });
    const made = originals.map((o) => {
      const copy = db.addMessage({
        chat_id: chat.id,
        author_id: ctx.user.id,
        text: o.text,
        type: o.type === 'system' ? 'text' : o.type,
        file_ids: onlyFiles ? o.file_ids.filter((f) => onlyFiles.includes(f)) : [...o.file_ids],
        forwarded_from_id: o.forwarded_from_id ?? o.id,
      });
      ev.messageCreated(ctx.app, copy, ctx.session.id);
      return copy;
    });
    return one(made.map((m) => messageView(db, m, ctx.user.id)));
  });

  r.post('/api/v2/chats/:chatId/messages/:messageId', async (ctx, p) => {
    const chat = memberChat(ctx, p.chatId);
    const { db } = ctx.app;
    const m = db.messages.get(Number(p.messageId));
    if (!m || m.chat_id !== chat.id || m.deleted) throw notFound('Сообщение не найдено');
    if (!mayChange(ctx, chat, m, true)) throw forbidden('Изменить можно только своё сообщение');
    const text = (await readBody(ctx.req)).text;
    if (typeof text !== 'string' || text.trim() === '') throw badRequest('Введите текст сообщения', 'text');
    if (text.length > MAX_TEXT) throw badRequest(`Сообщение длиннее ${MAX_TEXT} символов`, 'text');
    m.text = text;
    m.is_edited = true;
    m.updated_at = iso();
    ev.messageUpdated(ctx.app, chat, m);
    return one(messageView(db, m, ctx.user.id));
  });

  r.delete('/api/v2/chats/:chatId/messages', async (ctx, p) => {
    const chat = memberChat(ctx, p.chatId);
    const { db } = ctx.app;
    const body = await readBody(ctx.req);
    const ids = intList(body.messageIds ?? body.message_ids);
    const gone: number[] = [];
    for (const id of ids) {
      const m = db.messages.get(id);
      if (!m || m.chat_id !== chat.id || m.deleted) continue;
      if (!mayChange(ctx, chat, m, false)) throw forbidden('Удалить можно только своё сообщение');
      gone.push(m.id);
    }
    for (const id of gone) db.messages.get(id)!.deleted = true;
    if (gone.length) ev.messagesDeleted(ctx.app, chat, gone);
    return one({ messageIds: gone });
  });

  const audioList = (ctx: Ctx, chat: ChatRec) => {
    const { db } = ctx.app;
    return newestFirst(ctx.app, chat)
      .flatMap((m) => m.file_ids.map((id) => db.files.get(id)!))
      .filter((f) => f.kind === 'audios')
      .map((f) => ({ ...fileView(f), chat_id: chat.id }));
  };
  r.get('/api/v2/chats/:chatId/audios', (ctx, p) => {
    const chat = memberChat(ctx, p.chatId);
    return pageOf(audioList(ctx, chat), ctx.query, 1000);
  });
  r.get('/api/v2/chats/:chatId/audios/:audioId', (ctx, p) => {
    const chat = memberChat(ctx, p.chatId);
    const list = audioList(ctx, chat);
    const index = list.findIndex((a) => a.id === Number(p.audioId));
    if (index < 0) throw notFound('Аудио не найдено');
    const perPage = pageOf([], ctx.query, 1000).meta.per_page;
    const page = Math.floor(index / perPage) + 1;
    return { data: list[index], meta: { current_page: page, last_page: Math.max(1, Math.ceil(list.length / perPage)), per_page: perPage, total: list.length } };
  });
}
