import { iso, type ContactRec, type EmployeeRec } from '../db.ts';
import { badRequest, forbidden, HttpError, intList, intOf, notFound, pageOf, readBody, textOf } from '../http.ts';
import { safeEqual } from '../tokens.ts';
import { contactView, departmentView, employeeNames, employeeView } from '../views.ts';
import { one, type ApiRouter, type Ctx } from './context.ts';

const PHONE = /^\+7\d{10}$/;
const BIND_TTL_MS = 15 * 60 * 1000;

function ownContact(ctx: Ctx, id: unknown): ContactRec {
  const n = intOf(id);
  const c = n === null ? undefined : ctx.app.db.contacts.get(n);
  if (!c || c.owner_id !== ctx.user.id) throw notFound('Контакт не найден');
  return c;
}

function myCompany(ctx: Ctx, companyId: string | number): number {
  const id = Number(companyId);
  if (!ctx.app.db.companies.has(id)) throw notFound('Компания не найдена');
  if (!ctx.app.db.employeeOf(ctx.user.id, id)) throw forbidden('Вы не сотрудник этой компании');
  return id;
}

function byName<T extends { first_name: string; last_name: string }>(a: T, b: T): number {
  return a.last_name.localeCompare(b.last_name, 'ru') || a.first_name.localeCompare(b.first_name, 'ru');
}

function nameMatches(text: string, ...parts: Array<string | null | undefined>): boolean {
  const needle = text.trim().toLowerCase();
  if (!needle) return false;
  const hay = parts.filter(Boolean).join(' ').toLowerCase();
  return hay.includes(needle) || needle.split(/\s+/).every((w) => hay.includes(w));
}

export function directoryRoutes(r: ApiRouter): void {
  r.get('/api/v2/contacts/:contactId', (ctx, p) => one(contactView(ctx.app.db, ownContact(ctx, p.contactId), ctx.user.id)));
  r.get('/api/v2/contacts/:type', (ctx, p) => {
    if (p.type !== 'registered' && p.type !== 'all') throw notFound('Неизвестный список контактов');
    const { db } = ctx.app;
    const list = [...db.contacts.values()]
      .filter((c) => c.owner_id === ctx.user.id && (p.type === 'all' || !!db.userByPhone(c.phone)))
      .sort(byName);
    return one(list.map((c) => contactView(db, c, ctx.user.id)));
  });
  r.post('/api/v2/contacts/create', async (ctx) => {
    const { db } = ctx.app;
    const body = await readBody(ctx.req);
    const first = textOf(body.first_name, 50, 'first_name').trim();
    const last = textOf(body.last_name, 50, 'last_name').trim();
    const phone = textOf(body.phone, 20, 'phone').trim();
    if (!first) throw badRequest('Введите имя контакта', 'first_name');
    if (!PHONE.test(phone)) throw badRequest('Неверный формат номера', 'phone');
    if ([...db.contacts.values()].some((c) => c.owner_id === ctx.user.id && c.phone === phone)) {
      throw badRequest('Такой контакт уже есть', 'phone');
    }
    const now = iso();
    const c: ContactRec = { id: db.next('contact'), owner_id: ctx.user.id, first_name: first, last_name: last, contact_name: '', phone, muted: false, created_at: now, updated_at: now };
    db.contacts.set(c.id, c);
    return one(contactView(db, c, ctx.user.id));
  });
  r.post('/api/v2/contacts/change-name', async (ctx) => {
    const body = await readBody(ctx.req);
    const c = ownContact(ctx, body.id);
    const first = textOf(body.first_name, 50, 'first_name').trim();
    if (!first) throw badRequest('Введите имя контакта', 'first_name');
    c.first_name = first;
    c.last_name = textOf(body.last_name, 50, 'last_name').trim();
    c.contact_name = '';
    c.updated_at = iso();
    return one(contactView(ctx.app.db, c, ctx.user.id));
  });
  r.delete('/api/v2/contacts', async (ctx) => {
    const body = await readBody(ctx.req);
    const ids = intList(body.contact_ids);
    for (const id of ids) {
      const c = ctx.app.db.contacts.get(id);
      if (c && c.owner_id === ctx.user.id) ctx.app.db.contacts.delete(id);
    }
    return one({ contact_ids: ids });
  });
  r.post('/api/v2/contacts/:contactId/mute', (ctx, p) => {
    const c = ownContact(ctx, p.contactId);
    const mute = ctx.query.get('mute');
    if (mute !== '0' && mute !== '1') throw badRequest('mute: 1 или 0', 'mute');
    c.muted = mute === '1';
    return one(contactView(ctx.app.db, c, ctx.user.id));
  });

  r.get('/api/v2/search/employees-contacts/:name', (ctx, p) => {
    const { db } = ctx.app;
    const companies = new Set(db.companiesOf(ctx.user.id).map((c) => c.id));
    const employees = [...db.employees.values()]
      .filter((e) => {
        const n = employeeNames(db, e);
        return companies.has(e.company_id) && !e.deleted_at && nameMatches(p.name, n.first_name, n.last_name, n.nickname, e.position);
      })
      .sort(byName)
      .slice(0, 50)
      .map((e) => employeeView(db, e, ctx.user.id));
    const contacts = [...db.contacts.values()]
      .filter((c) => c.owner_id === ctx.user.id && nameMatches(p.name, c.first_name, c.last_name, c.contact_name, db.userByPhone(c.phone)?.nickname))
      .sort(byName)
      .map((c) => contactView(db, c, ctx.user.id));
    return one({ employees, contacts });
  });

  r.get('/api/v2/companies/:companyId/departments/root', (ctx, p) => {
    const id = myCompany(ctx, p.companyId);
    const list = [...ctx.app.db.departments.values()].filter((d) => d.company_id === id && d.parent_id === null);
    return one(list.map(departmentView));
  });
  r.get('/api/v2/companies/:companyId/departments/:departmentId/child', (ctx, p) => {
    const id = myCompany(ctx, p.companyId);
    const parent = ctx.app.db.departments.get(Number(p.departmentId));
    if (!parent || parent.company_id !== id) throw notFound('Отдел не найден');
    const list = [...ctx.app.db.departments.values()].filter((d) => d.parent_id === parent.id);
    const page = pageOf(list, ctx.query, 20);
    return { data: page.data.map(departmentView), meta: page.meta };
  });
  r.get('/api/v2/companies/:companyId/departments/:departmentId/employees', (ctx, p) => {
    const id = myCompany(ctx, p.companyId);
    const { db } = ctx.app;
    const dept = db.departments.get(Number(p.departmentId));
    if (!dept || dept.company_id !== id) throw notFound('Отдел не найден');
    const list = [...db.employees.values()].filter((e) => e.department_id === dept.id && !e.deleted_at).sort((a, b) => byName(employeeNames(db, a), employeeNames(db, b)));
    const page = pageOf(list, ctx.query, 15);
    return { data: page.data.map((e) => employeeView(db, e, ctx.user.id)), meta: page.meta };
  });
  r.get('/api/v2/employee/:employeeId', (ctx, p) => {
    const { db } = ctx.app;
    const e = db.employees.get(Number(p.employeeId));
    if (!e || !db.employeeOf(ctx.user.id, e.company_id)) throw notFound('Сотрудник не найден');
    return one(employeeView(db, e, ctx.user.id));
  });

  // corporate e-mail binding: the code would be mailed; here it is the configured demo code
  const freeEmployee = (ctx: Ctx, email: string): EmployeeRec | undefined => {
    const e = email.trim().toLowerCase();
    for (const emp of ctx.app.db.employees.values()) {
      if (emp.email.toLowerCase() === e && !emp.deleted_at && emp.user_id === null && !ctx.app.db.employeeOf(ctx.user.id, emp.company_id)) return emp;
    }
    return undefined;
  };
  r.post('/api/v2/ldap/send-activation-code', async (ctx) => {
    const body = await readBody(ctx.req);
    const email = textOf(body.identifier, 200, 'identifier');
    const emp = freeEmployee(ctx, email);
    if (!emp) throw badRequest('Почта не найдена в базе компаний', 'identifier');
    ctx.app.binds.set(ctx.user.id, { employeeId: emp.id, expiresAt: Date.now() + BIND_TTL_MS });
    return one({ sent: true });
  });
  r.post('/api/v2/ldap/bind', async (ctx) => {
    const body = await readBody(ctx.req);
    const email = textOf(body.identifier, 200, 'identifier');
    const code = textOf(body.code, 10, 'code');
    const pending = ctx.app.binds.get(ctx.user.id);
    const emp = freeEmployee(ctx, email);
    if (!pending || !emp || pending.employeeId !== emp.id || pending.expiresAt < Date.now() || !safeEqual(code, ctx.app.config.demoCode)) {
      throw new HttpError(422, 'Неверный код', { code: ['Неверный код'] });
    }
    ctx.app.binds.delete(ctx.user.id);
    emp.user_id = ctx.user.id;
    emp.nickname = ctx.user.nickname || null;
    emp.avatar = ctx.user.avatar || emp.avatar;
    emp.updated_at = iso();
    return one(employeeView(ctx.app.db, emp, ctx.user.id));
  });
  r.delete('/api/v2/user/unbind-from-company', async (ctx) => {
    const body = await readBody(ctx.req);
    const id = intOf(body.company_id);
    const emp = id === null ? undefined : ctx.app.db.employeeOf(ctx.user.id, id);
    if (!emp) throw notFound('Вы не сотрудник этой компании');
    emp.user_id = null;
    emp.updated_at = iso();
    return one({ company_id: id });
  });
}
