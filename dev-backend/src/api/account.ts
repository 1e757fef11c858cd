import { iso, type UserRec } from '../db.ts';
import { userUpdated } from '../events.ts';
import { wentAway } from '../live.ts';
import { badRequest, HttpError, intOf, readBody, readForm } from '../http.ts';
import { profileCompanies, sessionView, userView } from '../views.ts';
import { one, type ApiRouter, type Ctx } from './context.ts';
import { storeUpload } from './uploads.ts';

const NICKNAME = /^[A-Za-z0-9_]{5,20}$/;
const EMAIL = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;
const PHONE = /^\+7\d{10}$/;

function profile(ctx: Ctx) {
  const { db } = ctx.app;
  return one({
    user: userView(db, ctx.user, ctx.user.id),
    session: sessionView(ctx.session, ctx.session.id),
    companies: profileCompanies(db, ctx.user.id),
  });
}

function endSession(ctx: Ctx, sessionId: string): void {
  ctx.app.tokens.revokeSession(sessionId);
  ctx.app.db.sessions.delete(sessionId);
  // its sockets stay open but signed out: a user with no other signed-in socket goes offline
  for (const userId of ctx.app.hub.signOutSession(sessionId)) wentAway(ctx.app, userId);
}

async function editProfile(ctx: Ctx) {
  const body = await readBody(ctx.req);
  const { db } = ctx.app;
  const user = ctx.user;
  const changes: Partial<UserRec> = {};
  const text = (field: 'first_name' | 'last_name' | 'about', max: number) => {
    if (!(field in body)) return;
    const v = body[field] ?? '';
    if (typeof v !== 'string' || v.length > max) throw badRequest(`Неверное поле ${field}`, field);
    changes[field] = v.trim();
  };
  if ('nickname' in body) {
    const nick = body.nickname;
    if (typeof nick !== 'string' || !NICKNAME.test(nick)) throw badRequest('Никнейм: 5–20 символов a-z, 0-9 и _', 'nickname');
    const owner = db.userByNickname(nick);
    if (owner && owner.id !== user.id) throw badRequest('Такой никнейм уже занят', 'nickname');
    changes.nickname = nick;
  }
  text('first_name', 50);
  text('last_name', 50);
  text('about', 1000);
  if ('email' in body) {
    const email = body.email ?? '';
    if (typeof email !== 'string' || (email !== '' && !EMAIL.test(email))) throw badRequest('Неверный адрес почты', 'email');
    const owner = email ? db.userByEmail(email) : undefined;
    if (owner && owner.id !== user.id) throw badRequest('Такая почта уже занята', 'email');
    changes.email = email.trim();
  }
  if ('birth' in body) {
    const b = body.birth;
    if (b === null || b === '') changes.birth = null;
    else {
      const seconds = intOf(b);
      if (seconds === null || Math.abs(seconds) > 1e11) throw badRequest('Неверная дата рождения', 'birth');
      changes.birth = new Date(seconds * 1000).toISOString().slice(0, 10);
    }
  }
  Object.assign(user, changes, { updated_at: iso() });
  const fields = Object.keys(changes) as Array<keyof UserRec>;
  if (fields.length) userUpdated(ctx.app, user, fields);
  return one(userView(db, user, user.id));
}

export function accountRoutes(r: ApiRouter): void {
  r.get('/api/v2/profile', profile);
  r.patch('/api/v2/user', editProfile);
  r.post('/api/v2/user/avatar', async (ctx) => {
    const form = await readForm(ctx.req);
    const file = form.files.find((f) => f.field === 'images' || f.field === 'avatar');
    if (!file || !file.mime.startsWith('image/')) throw badRequest('Нужна картинка в поле images', 'images');
    const stored = storeUpload(ctx.app.db, file, 'avatar', ctx.user.id, null);
    ctx.user.avatar = stored.url;
    ctx.user.updated_at = iso();
    userUpdated(ctx.app, ctx.user, ['avatar']);
    return one(userView(ctx.app.db, ctx.user, ctx.user.id));
  });
  r.post('/api/v2/user/birth', (ctx) => {
    ctx.user.birth = null;
    ctx.user.updated_at = iso();
    userUpdated(ctx.app, ctx.user, ['birth']);
    return one(userView(ctx.app.db, ctx.user, ctx.user.id));
  });
  r.post('/api/v2/user/mute', (ctx) => {
    const mute = ctx.query.get('mute');
    if (mute !== '0' && mute !== '1') throw badRequest('mute: 1 или 0', 'mute');
    ctx.user.muted = mute === '1';
    return one({ muted: ctx.user.muted });
  });
  r.post('/api/v2/logout', (ctx) => {
    endSession(ctx, ctx.session.id);
    return one({ success: true });
  });
  r.delete('/api/v2/user', (ctx) => {
    const { app, user } = ctx;
    user.deleted_at = iso();
    user.is_online = false;
    userUpdated(app, user, ['deleted_at', 'is_online', 'nickname', 'first_name', 'last_name', 'avatar']);
    for (const s of [...app.db.sessions.values()]) if (s.user_id === user.id) app.db.sessions.delete(s.id);
    app.tokens.revokeUser(user.id);
    app.hub.signOutUser(user.id);
    // employee records stay in the directory, without the account
    for (const e of app.db.employees.values()) if (e.user_id === user.id) e.user_id = null;
    return one({ success: true });
  });
  r.get('/api/v2/sessions/all', (ctx) => {
    const list = [...ctx.app.db.sessions.values()]
      .filter((s) => s.user_id === ctx.user.id)
      .sort((a, b) => (a.updated_at < b.updated_at ? 1 : -1))
      .map((s) => sessionView(s, ctx.session.id));
    return one(list);
  });
  r.delete('/api/v2/sessions/by-ids', async (ctx) => {
    const body = await readBody(ctx.req);
    const ids = Array.isArray(body.session_ids) ? body.session_ids : null;
    if (!ids || !ids.every((x) => typeof x === 'string' || typeof x === 'number')) {
      throw badRequest('Нужен список session_ids', 'session_ids');
    }
    let ended = 0;
    for (const id of ids.map(String)) {
      const s = ctx.app.db.sessions.get(id);
      if (s && s.user_id === ctx.user.id) {
        endSession(ctx, id);
        ended++;
      }
    }
    return one({ deleted: ended });
  });
  r.get('/api/v2/users/check-nickname', (ctx) => {
    const nick = ctx.query.get('nickname') ?? '';
    return { exists: nick !== '' && !!ctx.app.db.userByNickname(nick) };
  });
  r.get('/api/v2/check-identifier', (ctx) => {
    const id = (ctx.query.get('identifier') ?? '').trim();
    if (id === '') throw new HttpError(422, 'Нужен identifier');
    const { db } = ctx.app;
    const user = PHONE.test(id) ? db.userByPhone(id) : db.userByEmail(id);
    return { exists: !!user, identifier: user ? (PHONE.test(id) ? user.phone : user.email) : id };
  });
}
