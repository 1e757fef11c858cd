import type { IncomingMessage } from 'node:http';
import { iso, FILE_KINDS, type ChatRec, type FileKind, type Role } from '../db.ts';
import * as ev from '../events.ts';
import { badRequest, boolOf, forbidden, intList, notFound, pageOf, readBody, readForm, textOf, type UploadedFile } from '../http.ts';
import { chatView, fileView, sortedChats, userView } from '../views.ts';
import { memberChat, one, ownerOf, type ApiRouter, type Ctx } from './context.ts';
import { systemMessage } from './messages.ts';
import { storeUpload } from './uploads.ts';

const CHATS_PER_PAGE = 15;

/** a JSON or multipart body as fields (lists under "name[]" too) and files */
export async function readInput(req: IncomingMessage): Promise<{ fields: Record<string, unknown>; files: UploadedFile[] }> {
  if ((req.headers['content-type'] ?? '').toLowerCase().startsWith('multipart/form-data')) {
    const form = await readForm(req);
    const fields: Record<string, unknown> = {};
    for (const [k, v] of form.fields) {
      if (k.endsWith('[]')) fields[k.slice(0, -2)] = v;
      else fields[k] = v.length === 1 ? v[0] : v;
    }
    return { fields, files: form.files };
  }
  return { fields: await readBody(req), files: [] };
}

function chatList(ctx: Ctx, chats: ChatRec[]) {
  const { db } = ctx.app;
  const page = pageOf(sortedChats(db, chats, ctx.user.id), ctx.query, CHATS_PER_PAGE);
  return { data: page.data.map((c) => chatView(db, c, ctx.user.id)), meta: page.meta };
}

function viewerEmployee(ctx: Ctx, companyId: number) {
  const e = ctx.app.db.employeeOf(ctx.user.id, companyId);
  if (!e) throw forbidden('Вы не сотрудник этой компании');
  return e;
}

function matches(ctx: Ctx, chat: ChatRec, text: string): boolean {
  const name = String(chatView(ctx.app.db, chat, ctx.user.id).name).toLowerCase();
  return name.includes(text.toLowerCase());
}

function search(ctx: Ctx, chats: ChatRec[], text: string) {
  const { db } = ctx.app;
  return one(sortedChats(db, chats.filter((c) => matches(ctx, c, text)), ctx.user.id).map((c) => chatView(db, c, ctx.user.id)));
}

function groupFields(fields: Record<string, unknown>) {
  return {
    name: textOf(fields.name, 100, 'name').trim(),
    description: textOf(fields.description, 1000, 'description').trim(),
  };
}

function chatAvatar(ctx: Ctx, files: UploadedFile[], field: string): string | undefined {
  const file = files.find((f) => f.field === field);
  if (!file) return undefined;
  if (!file.mime.startsWith('image/')) throw badRequest('Аватар должен быть картинкой', field);
  return storeUpload(ctx.app.db, file, 'avatar', ctx.user.id, null).url;
}

function created(ctx: Ctx, chat: ChatRec) {
  ev.chatCreated(ctx.app, chat);
  return one(chatView(ctx.app.db, chat, ctx.user.id));
}

/** the actor of a system line, named as everyone sees them */
function selfName(ctx: Ctx): string {
  return names(ctx, [ctx.user.id]);
}

/** names everyone in a chat sees: the people's own, never the viewer's contact names */
function names(ctx: Ctx, userIds: number[]): string {
  return userIds.map((id) => ctx.app.db.displayName(id, id)).join(', ');
}

async function createPersonal(ctx: Ctx) {
  const { db } = ctx.app;
  const { fields, files } = await readInput(ctx.req);
  const isGroup = boolOf(fields.is_group);
  const others = intList(fields.user_ids).filter((id) => id !== ctx.user.id);
  for (const id of others) {
    const u = db.users.get(id);
    if (!u || u.deleted_at) throw badRequest(`Пользователь ${id} не найден`, 'user_ids');
  }
  if (!isGroup) {
    if (others.length !== 1) throw badRequest('Для личного чата нужен один собеседник', 'user_ids');
    const existing = db.privateChatWithUser(ctx.user.id, others[0]);
    if (existing) return one(chatView(db, existing, ctx.user.id));
    return created(ctx, db.addChat({ is_group: false, company_id: null, members: [ctx.user.id, others[0]].map((user_id) => ({ user_id, role: 'Owner' as Role })) }));
  }
  if (others.length === 0) throw badRequest('Добавьте участников группы', 'user_ids');
  const { name, description } = groupFields(fields);
  const chat = db.addChat({
    is_group: true,
    company_id: null,
    name: name || names(ctx, [ctx.user.id, ...others]).slice(0, 100),
    description,
    avatar: chatAvatar(ctx, files, 'avatar') ?? '',
    members: [{ user_id: ctx.user.id, role: 'Owner' }, ...others.map((user_id) => ({ user_id, role: 'Chat member' as Role }))],
  });
  systemMessage(ctx.app, chat, ctx.user.id, selfName(ctx) + ` создал(а) группу «${chat.name}»`);
  return created(ctx, chat);
}

async function createCompany(ctx: Ctx, companyId: number) {
  const { db } = ctx.app;
  if (!db.companies.has(companyId)) throw notFound('Компания не найдена');
  const me = viewerEmployee(ctx, companyId);
  const { fields, files } = await readInput(ctx.req);
  const isGroup = boolOf(fields.is_group);
  const others = intList(fields.employee_ids).filter((id) => id !== me.id);
  for (const id of others) {
    const e = db.employees.get(id);
    if (!e || e.company_id !== companyId || e.deleted_at) throw badRequest(`Сотрудник ${id} не найден`, 'employee_ids');
  }
  if (!isGroup) {
    if (others.length !== 1) throw badRequest('Для личного чата нужен один собеседник', 'employee_ids');
    const existing = db.privateChatWithEmployee(me.id, others[0]);
    if (existing) return one(chatView(db, existing, ctx.user.id));
    return created(ctx, db.addChat({ is_group: false, company_id: companyId, employee_members: [me.id, others[0]].map((employee_id) => ({ employee_id, role: 'Owner' as Role })) }));
  }
  if (others.length === 0) throw badRequest('Добавьте участников группы', 'employee_ids');
  const { name, description } = groupFields(fields);
  const chat = db.addChat({
    is_group: true,
    company_id: companyId,
    name: name || others.map((id) => db.employees.get(id)!.first_name).join(', ').slice(0, 100),
    description,
    avatar: chatAvatar(ctx, files, 'avatar') ?? '',
    employee_members: [{ employee_id: me.id, role: 'Owner' }, ...others.map((employee_id) => ({ employee_id, role: 'Chat member' as Role }))],
  });
  systemMessage(ctx.app, chat, ctx.user.id, `${me.first_name} ${me.last_name}`.trim() + ` создал(а) группу «${chat.name}»`);
  return created(ctx, chat);
}

function groupOwned(ctx: Ctx, chatId: string): ChatRec {
  const chat = memberChat(ctx, chatId);
  if (!chat.is_group) throw badRequest('Это можно сделать только в группе');
  ownerOf(ctx, chat);
  return chat;
}

/** a group the viewer owns, personal or company as the path says */
function groupOfKind(ctx: Ctx, chatId: string, company: boolean): ChatRec {
  const chat = groupOwned(ctx, chatId);
  if ((chat.company_id !== null) !== company) throw badRequest('Неверный тип чата');
  return chat;
}

async function addMembers(ctx: Ctx, chatId: string, company: boolean) {
  const { app } = ctx;
  const { db } = app;
  const chat = groupOfKind(ctx, chatId, company);
  const body = await readBody(ctx.req);
  const before = new Set(db.memberUserIds(chat));
  const added: string[] = [];
  if (company) {
    for (const id of intList(body.employee_ids)) {
      const e = db.employees.get(id);
      if (!e || e.company_id !== chat.company_id || e.deleted_at) throw badRequest(`Сотрудник ${id} не найден`, 'employee_ids');
      if (chat.employee_members.some((m) => m.employee_id === id)) continue;
      chat.employee_members.push({ employee_id: id, role: 'Chat member' });
      added.push(`${e.first_name} ${e.last_name}`.trim());
    }
  } else {
    for (const id of intList(body.user_ids)) {
      const u = db.users.get(id);
      if (!u || u.deleted_at) throw badRequest(`Пользователь ${id} не найден`, 'user_ids');
      if (chat.members.some((m) => m.user_id === id)) continue;
      chat.members.push({ user_id: id, role: 'Chat member' });
      added.push(db.displayName(id, id));
    }
  }
  if (added.length) {
    const last = db.lastMessage(chat.id);
    const fresh = db.memberUserIds(chat).filter((u) => !before.has(u));
    // newcomers start with the history read
    for (const uid of fresh) if (last) chat.read.set(uid, last.id);
    chat.updated_at = iso();
    systemMessage(app, chat, ctx.user.id, selfName(ctx) + ` добавил(а) в группу: ${added.join(', ')}`);
    ev.chatMembers(app, chat, 'ChatMembersCreated', db.memberUserIds(chat));
    ev.chatCreated(app, chat, fresh);
  }
  return one(chatView(db, chat, ctx.user.id));
}

async function removeMembers(ctx: Ctx, chatId: string, company: boolean) {
  const { app } = ctx;
  const { db } = app;
  const chat = groupOfKind(ctx, chatId, company);
  const body = await readBody(ctx.req);
  const before = db.memberUserIds(chat);
  const countBefore = chat.members.length + chat.employee_members.length;
  if (company) {
    const ids = intList(body.employee_ids);
    const mine = db.employeeOf(ctx.user.id, chat.company_id!)?.id;
    chat.employee_members = chat.employee_members.filter((m) => !ids.includes(m.employee_id) || m.employee_id === mine);
  } else {
    const ids = intList(body.user_ids).filter((id) => id !== ctx.user.id);
    chat.members = chat.members.filter((m) => !ids.includes(m.user_id));
  }
  const after = db.memberUserIds(chat);
  const gone = before.filter((u) => !after.includes(u));
  // an employee without an account leaves no user id behind, so the rows are counted too
  if (gone.length || chat.members.length + chat.employee_members.length !== countBefore) {
    chat.updated_at = iso();
    for (const uid of gone) chat.read.delete(uid);
    if (gone.length) systemMessage(app, chat, ctx.user.id, selfName(ctx) + ` удалил(а) из группы: ${names(ctx, gone)}`);
    ev.chatMembers(app, chat, 'ChatMembersDeleted', [...after, ...gone]);
    ev.chatDeleted(app, chat.id, gone);
  }
  return one(chatView(db, chat, ctx.user.id));
}

function deleteChat(ctx: Ctx, chat: ChatRec): void {
  const { db } = ctx.app;
  const members = db.memberUserIds(chat);
  for (const m of db.messagesOf(chat.id)) m.deleted = true;
  db.chats.delete(chat.id);
  ev.chatDeleted(ctx.app, chat.id, members);
}

function leave(ctx: Ctx, chatId: string) {
  const { app } = ctx;
  const { db } = app;
  const chat = memberChat(ctx, chatId);
  if (!chat.is_group) throw badRequest('Покинуть можно только группу');
  const wasOwner = db.roleOf(chat, ctx.user.id) === 'Owner';
  if (chat.company_id === null) chat.members = chat.members.filter((m) => m.user_id !== ctx.user.id);
  else chat.employee_members = chat.employee_members.filter((m) => db.employees.get(m.employee_id)?.user_id !== ctx.user.id);
  chat.read.delete(ctx.user.id);
  const rest = db.memberUserIds(chat);
  if (rest.length === 0) {
    deleteChat(ctx, chat);
    ev.chatDeleted(app, chat.id, [ctx.user.id]);
    return one({ chat_id: chat.id });
  }
  if (wasOwner) {
    // the group keeps an owner: the longest-standing member takes over
    const heir = chat.company_id === null ? chat.members[0] : chat.employee_members.find((m) => db.employees.get(m.employee_id)?.user_id != null);
    if (heir) heir.role = 'Owner';
  }
  systemMessage(app, chat, ctx.user.id, selfName(ctx) + ' покинул(а) группу');
  ev.chatMembers(app, chat, 'ChatMembersDeleted', rest);
  ev.chatDeleted(app, chat.id, [ctx.user.id]);
  return one({ chat_id: chat.id });
}

export function chatRoutes(r: ApiRouter): void {
  r.get('/api/v3/chats/all', (ctx) => chatList(ctx, ctx.app.db.chatsOf(ctx.user.id)));
  r.get('/api/v2/chats/personal', (ctx) => chatList(ctx, ctx.app.db.chatsOf(ctx.user.id).filter((c) => c.company_id === null)));
  r.get('/api/v2/chats/for-company/:companyId', (ctx, p) => {
    const id = Number(p.companyId);
    viewerEmployee(ctx, id);
    return chatList(ctx, ctx.app.db.chatsOf(ctx.user.id).filter((c) => c.company_id === id));
  });
  r.get('/api/v2/chats/total-pending-messages', (ctx) => one({ total_pending_messages_count: ctx.app.db.totalPending(ctx.user.id) }));
  r.get('/api/v2/chats/:chatId', (ctx, p) => one(chatView(ctx.app.db, memberChat(ctx, p.chatId), ctx.user.id)));
  r.get('/api/v2/chats/chat/with-user/:userId', (ctx, p) => {
    const chat = ctx.app.db.privateChatWithUser(ctx.user.id, Number(p.userId));
    return one(chat ? chatView(ctx.app.db, chat, ctx.user.id) : null);
  });
  r.get('/api/v2/chats/chat/with-employee/:employeeId', (ctx, p) => {
    const { db } = ctx.app;
    const other = db.employees.get(Number(p.employeeId));
    const me = other ? db.employeeOf(ctx.user.id, other.company_id) : undefined;
    const chat = other && me ? db.privateChatWithEmployee(me.id, other.id) : undefined;
    return one(chat ? chatView(db, chat, ctx.user.id) : null);
  });
  r.get('/api/v2/search/chats/:text', (ctx, p) => search(ctx, ctx.app.db.chatsOf(ctx.user.id), p.text));
  r.get('/api/v2/search/chats/contacts/:text', (ctx, p) =>
    search(ctx, ctx.app.db.chatsOf(ctx.user.id).filter((c) => c.company_id === null), p.text),
  );
  r.get('/api/v2/search/chats/company/:companyId/:text', (ctx, p) =>
    search(ctx, ctx.app.db.chatsOf(ctx.user.id).filter((c) => c.company_id === Number(p.companyId)), p.text),
  );
  r.get('/api/v2/chats/:chatId/files/:filesType', (ctx, p) => {
    const chat = memberChat(ctx, p.chatId);
    if (!(FILE_KINDS as readonly string[]).includes(p.filesType)) throw badRequest('Неизвестный тип файлов');
    const { db } = ctx.app;
    const kind = p.filesType as FileKind;
    const files = db
      .liveMessages(chat.id)
      .reverse()
      .flatMap((m) => m.file_ids.map((id) => db.files.get(id)!))
      .filter((f) => f.kind === kind);
    return one(files.map(fileView));
  });

  r.post('/api/v2/chats', createPersonal);
  r.post('/api/v2/chats/for-company/:companyId', (ctx, p) => createCompany(ctx, Number(p.companyId)));
  r.post('/api/v2/chats/:chatId/add-members', (ctx, p) => addMembers(ctx, p.chatId, false));
  r.post('/api/v2/chats/:chatId/for-company/add-members', (ctx, p) => addMembers(ctx, p.chatId, true));
  r.post('/api/v2/chats/:chatId/remove-members', (ctx, p) => removeMembers(ctx, p.chatId, false));
  r.post('/api/v2/chats/:chatId/for-company/remove-members', (ctx, p) => removeMembers(ctx, p.chatId, true));

  r.patch('/api/v2/chats/:chatId/name', async (ctx, p) => {
    const chat = groupOwned(ctx, p.chatId);
    const name = textOf((await readBody(ctx.req)).name, 100, 'name').trim();
    if (!name) throw badRequest('Введите название', 'name');
    chat.name = name;
    chat.updated_at = iso();
    ev.chatUpdated(ctx.app, chat, ['name']);
    return one(chatView(ctx.app.db, chat, ctx.user.id));
  });
  r.post('/api/v2/chats/:chatId/description', async (ctx, p) => {
    const chat = groupOwned(ctx, p.chatId);
    chat.description = textOf((await readBody(ctx.req)).description, 1000, 'description').trim();
    chat.updated_at = iso();
    ev.chatUpdated(ctx.app, chat, ['description']);
    return one(chatView(ctx.app.db, chat, ctx.user.id));
  });
  r.post('/api/v2/chats/:chatId/avatar', async (ctx, p) => {
    const chat = groupOwned(ctx, p.chatId);
    const { files } = await readInput(ctx.req);
    const url = chatAvatar(ctx, files, 'images') ?? chatAvatar(ctx, files, 'avatar');
    if (!url) throw badRequest('Нужна картинка в поле images', 'images');
    chat.avatar = url;
    chat.updated_at = iso();
    ev.chatUpdated(ctx.app, chat, ['avatar']);
    return one(chatView(ctx.app.db, chat, ctx.user.id));
  });
  r.post('/api/v2/chats/:chatId/mute', (ctx, p) => {
    const chat = memberChat(ctx, p.chatId);
    const mute = ctx.query.get('mute');
    if (mute !== '0' && mute !== '1') throw badRequest('mute: 1 или 0', 'mute');
    if (mute === '1') chat.muted.add(ctx.user.id);
    else chat.muted.delete(ctx.user.id);
    return one({ chat_id: chat.id, is_muted: mute === '1' });
  });
  r.patch('/api/v2/chats/:chatId/exit', (ctx, p) => leave(ctx, p.chatId));
  r.delete('/api/v2/chats/:chatId', (ctx, p) => {
    const chat = memberChat(ctx, p.chatId);
    if (chat.is_group) ownerOf(ctx, chat);
    deleteChat(ctx, chat);
    return one({ chat_id: chat.id });
  });

  r.post('/api/v2/chats/:chatId/call', async (ctx, p) => {
    const { app } = ctx;
    const chat = memberChat(ctx, p.chatId);
    const body = await readBody(ctx.req);
    const room = body.tolvek_video_room;
    if (typeof room !== 'string' || !/^[A-Za-z0-9]{1,64}$/.test(room)) throw badRequest('Неверная комната', 'tolvek_video_room');
    const members = app.db.memberUserIds(chat);
    const targets = intList(body.targets_user_id).filter((id) => id !== ctx.user.id && members.includes(id));
    const call = { id: app.db.next('call'), chat_id: chat.id, room, initiator_id: ctx.user.id, targets, member_ids: [ctx.user.id], created_at: iso() };
    // the caller is in the call from the start: an invitee who declines does not end it for the others
    chat.calls.push(call);
    ev.callCreated(app, chat, call);
    return one({ id: call.id, room, chat_id: chat.id, initiator_id: call.initiator_id, targets_user_id: targets, member_ids: call.member_ids });
  });
  r.get('/api/v2/chats/:chatId/call/:callId/members', (ctx, p) => {
    const chat = memberChat(ctx, p.chatId);
    const call = chat.calls.find((c) => c.id === Number(p.callId));
    if (!call) throw notFound('Звонок не найден');
    const { db } = ctx.app;
    return one(call.member_ids.map((id) => db.users.get(id)).filter((u) => !!u).map((u) => userView(db, u!, ctx.user.id)));
  });
}
