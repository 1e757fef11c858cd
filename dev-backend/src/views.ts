import {
  DELETED_TEXT,
  type ChatRec,
  type CompanyRec,
  type ContactRec,
  type Db,
  type DepartmentRec,
  type EmployeeRec,
  type FileRec,
  type MessageRec,
  type Role,
  type SessionRec,
  type UserRec,
} from './db.ts';

// Records as one viewer sees them.

export function userView(db: Db, user: UserRec, viewerId: number, role?: Role) {
  const deleted = user.deleted_at !== null;
  const view: Record<string, unknown> = {
    id: user.id,
    nickname: deleted ? '' : user.nickname,
    first_name: deleted ? '' : user.first_name,
    last_name: deleted ? '' : user.last_name,
    contact_name: db.contactName(viewerId, user.id),
    avatar: deleted ? '' : user.avatar,
    birth: deleted ? null : user.birth,
    email: deleted ? '' : user.email,
    phone: deleted ? '' : user.phone,
    about: deleted ? '' : user.about,
    is_online: !deleted && user.is_online,
    last_active: user.last_active,
    created_at: user.created_at,
    updated_at: user.updated_at,
    deleted_at: user.deleted_at,
  };
  if (role) view.role = role;
  if (user.id === viewerId) view.muted = user.muted;
  return view;
}

export function userViewById(db: Db, userId: number, viewerId: number, role?: Role) {
  const u = db.users.get(userId);
  return u ? userView(db, u, viewerId, role) : null;
}

export function sessionView(s: SessionRec, currentId: string | undefined) {
  return {
    id: s.id,
    is_current: s.id === currentId,
    os_name: s.os_name,
    browser: s.browser,
    location: s.location,
    device_name: s.device_name,
    created_at: s.created_at,
    updated_at: s.updated_at,
  };
}

export function fileView(f: FileRec) {
  return {
    id: f.id,
    url: f.url,
    name: f.name,
    extension: f.extension,
    size: f.size,
    user_id: f.user_id,
    chat_id: f.chat_id,
    created_at: f.created_at,
    updated_at: f.updated_at,
    ...(f.width && f.height ? { width: f.width, height: f.height } : {}),
  };
}

export function companyShallow(c: CompanyRec) {
  return { id: c.id, name: c.name, avatar: c.avatar, created_at: c.created_at, updated_at: c.updated_at };
}

export function departmentShallow(d: DepartmentRec) {
  return { id: d.id, name: d.name, tag: d.tag, created_at: d.created_at, updated_at: d.updated_at };
}

export function departmentView(d: DepartmentRec) {
  return { ...departmentShallow(d), company_id: d.company_id, parent_id: d.parent_id, employees: [] };
}

/** A registered employee is named as their account is, so a rename reaches the directory and its mentions. */
export function employeeNames(db: Db, e: EmployeeRec): { first_name: string; last_name: string; nickname: string | null } {
  const user = e.user_id !== null ? db.users.get(e.user_id) : undefined;
  if (!user || user.deleted_at) return { first_name: e.first_name, last_name: e.last_name, nickname: e.nickname };
  return { first_name: user.first_name ?? '', last_name: user.last_name ?? '', nickname: user.nickname || null };
}

export function employeeView(db: Db, e: EmployeeRec, viewerId: number, role?: Role) {
  const user = e.user_id !== null ? db.users.get(e.user_id) : undefined;
  const company = db.companies.get(e.company_id)!;
  const dept = db.departments.get(e.department_id);
  const view: Record<string, unknown> = {
    id: e.id,
    ...employeeNames(db, e),
    email: e.email,
    // a registered employee looks as their account does
    avatar: (user && !user.deleted_at && user.avatar) || e.avatar,
    position: e.position,
    status: e.status,
    companies: [companyShallow(company)],
    departments: dept ? [departmentShallow(dept)] : [],
    created_at: e.created_at,
    updated_at: e.updated_at,
    deleted_at: e.deleted_at,
  };
  if (user) view.user = userView(db, user, viewerId, role);
  if (role) view.role = role;
  return view;
}

export function contactView(db: Db, c: ContactRec, viewerId: number) {
  const user = c.phone ? db.userByPhone(c.phone) : undefined;
  const view: Record<string, unknown> = {
    id: c.id,
    first_name: c.first_name,
    last_name: c.last_name,
    contact_name: c.contact_name,
    phone: c.phone,
    muted: c.muted,
    created_at: c.created_at,
    updated_at: c.updated_at,
  };
  if (user) view.user = userView(db, user, viewerId);
  return view;
}

function authorEmployee(db: Db, chat: ChatRec | undefined, authorId: number, viewerId: number) {
  if (!chat || chat.company_id === null) return null;
  const e = db.employeeOf(authorId, chat.company_id);
  return e ? employeeView(db, e, viewerId) : null;
}

/** a quoted or forwarded message: shallow, and shown as deleted when its original is gone */
function quotedView(db: Db, id: number | null, viewerId: number) {
  if (id === null) return null;
  const m = db.messages.get(id);
  if (!m) return null;
  const chat = db.chats.get(m.chat_id);
  const author = db.users.get(m.author_id);
  return {
    id: m.id,
    chat_id: m.chat_id,
    type: m.deleted ? 'text' : m.type,
    text: m.deleted ? DELETED_TEXT : m.text,
    author: author ? userView(db, author, viewerId) : null,
    author_employee: authorEmployee(db, chat, m.author_id, viewerId),
    files: m.deleted ? [] : m.file_ids.map((f) => fileView(db.files.get(f)!)),
    created_at: m.created_at,
    is_edited: m.is_edited,
  };
}

export function messageView(db: Db, m: MessageRec, viewerId: number) {
  const chat = db.chats.get(m.chat_id);
  const author = db.users.get(m.author_id);
  return {
    id: m.id,
    chat_id: m.chat_id,
    text: m.text,
    type: m.type,
    author: author ? userView(db, author, viewerId, chat ? db.roleOf(chat, author.id) : undefined) : null,
    author_employee: authorEmployee(db, chat, m.author_id, viewerId),
    files: m.file_ids.map((f) => fileView(db.files.get(f)!)),
    is_read: chat ? db.isRead(m, chat, viewerId) : true,
    users_have_read: chat ? db.usersHaveRead(m, chat) : [],
    created_at: m.created_at,
    updated_at: m.updated_at,
    is_edited: m.is_edited,
    reply_to_message: quotedView(db, m.reply_to_id, viewerId),
    forwarded_from_message: quotedView(db, m.forwarded_from_id, viewerId),
    reactions: {},
  };
}

/** the other side of a private chat, as the viewer sees it */
function privatePeer(db: Db, chat: ChatRec, viewerId: number): { name: string; avatar: string } | null {
  if (chat.is_group) return null;
  if (chat.company_id === null) {
    const other = chat.members.find((m) => m.user_id !== viewerId) ?? chat.members[0];
    const u = other ? db.users.get(other.user_id) : undefined;
    if (!u) return null;
    if (u.deleted_at) return { name: 'Удаленный аккаунт', avatar: '' };
    return { name: db.displayName(viewerId, u.id), avatar: u.avatar };
  }
  const other =
    chat.employee_members.find((m) => db.employees.get(m.employee_id)?.user_id !== viewerId) ?? chat.employee_members[0];
  const e = other ? db.employees.get(other.employee_id) : undefined;
  if (!e) return null;
  return { name: `${e.first_name} ${e.last_name}`.trim(), avatar: e.avatar ?? '' };
}

export function chatView(db: Db, chat: ChatRec, viewerId: number) {
  const peer = privatePeer(db, chat, viewerId);
  const last = db.lastMessage(chat.id);
  const personal = chat.company_id === null;
  return {
    id: chat.id,
    name: peer?.name ?? chat.name,
    avatar: peer?.avatar ?? chat.avatar,
    description: chat.description,
    is_group: chat.is_group,
    company_id: chat.company_id,
    members: personal ? chat.members.map((m) => userViewById(db, m.user_id, viewerId, m.role)).filter(Boolean) : [],
    employee_members: personal
      ? []
      : chat.employee_members.map((m) => employeeView(db, db.employees.get(m.employee_id)!, viewerId, m.role)),
    members_count: personal ? chat.members.length : null,
    employee_members_count: personal ? null : chat.employee_members.length,
    messages_count: db.liveMessages(chat.id).length,
    permittedReactions: [],
    draft: null,
    pending_messages_count: db.pendingCount(chat, viewerId),
    last_message: last ? messageView(db, last, viewerId) : null,
    is_muted: chat.muted.has(viewerId),
    chat_pinned: chat.pinned.has(viewerId),
    current_user_role: db.roleOf(chat, viewerId) ?? 'Chat member',
    calls: chat.calls.map((c) => ({ id: c.id, room: c.room, member_ids: c.member_ids })),
    created_at: chat.created_at,
    updated_at: chat.updated_at,
    // a call is going on in the chat
    ...(chat.calls.length ? { meetId: chat.calls[chat.calls.length - 1].room } : {}),
  };
}

/** the viewer's chats, pinned first, then by latest activity */
export function sortedChats(db: Db, chats: ChatRec[], viewerId: number): ChatRec[] {
  return chats
    .map((c) => ({ c, pinned: c.pinned.has(viewerId), at: db.lastActivity(c) }))
    .sort((a, b) => Number(b.pinned) - Number(a.pinned) || (a.at < b.at ? 1 : a.at > b.at ? -1 : b.c.id - a.c.id))
    .map((x) => x.c);
}

export function profileCompanies(db: Db, viewerId: number) {
  return db.companiesOf(viewerId).map((company) => {
    const me = db.employeeOf(viewerId, company.id)!;
    const dept = db.departments.get(me.department_id)!;
    return {
      ...companyShallow(company),
      departments: [{ ...departmentShallow(dept), employees: [employeeView(db, me, viewerId)] }],
    };
  });
}
