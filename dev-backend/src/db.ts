import { randomBytes } from 'node:crypto';
import { pictureSize } from './media.ts';

// In-memory data of the backend. Records are stored once; every answer is a projection computed for the viewer
// who asks (contact names, unread counts, read marks, a private chat's name).

export type Role = 'Owner' | 'Chat member';
export type MessageType = 'text' | 'images' | 'videos' | 'audios' | 'voices' | 'documents' | 'system' | 'text-images';
export const FILE_KINDS = ['images', 'videos', 'audios', 'voices', 'documents'] as const;
export type FileKind = (typeof FILE_KINDS)[number];
export const EMPLOYEE_STATUSES = ['in office', 'home work', 'business trip', 'vacation', 'sick leave', 'not available'] as const;
export type EmployeeStatus = (typeof EMPLOYEE_STATUSES)[number];

export interface UserRec {
  id: number;
  nickname: string;
  first_name: string;
  last_name: string;
  avatar: string;
  birth: string | null;
  email: string;
  phone: string;
  about: string;
  is_online: boolean;
  last_active: string | null;
  created_at: string;
  updated_at: string;
  deleted_at: string | null;
  muted: boolean;
}

export interface SessionRec {
  id: string;
  user_id: number;
  os_name: string;
  browser: string;
  location: string;
  device_name: string;
  created_at: string;
  updated_at: string;
}

export interface CallRec {
  id: number;
  chat_id: number;
  room: string;
  initiator_id: number;
  targets: number[];
  member_ids: number[];
  created_at: string;
}

export interface ChatRec {
  id: number;
  name: string;
  avatar: string;
  description: string;
  is_group: boolean;
  company_id: number | null;
  members: { user_id: number; role: Role }[];
  employee_members: { employee_id: number; role: Role }[];
  created_at: string;
  updated_at: string;
  muted: Set<number>;
  pinned: Set<number>;
  /** user id -> id of the newest message that user has read */
  read: Map<number, number>;
  calls: CallRec[];
}

export interface MessageRec {
  id: number;
  chat_id: number;
  author_id: number;
  text: string;
  type: MessageType;
  file_ids: number[];
  created_at: string;
  updated_at: string;
  is_edited: boolean;
  reply_to_id: number | null;
  forwarded_from_id: number | null;
  deleted: boolean;
}

export interface FileRec {
  id: number;
  url: string;
  name: string;
  extension: string;
  size: number;
  kind: FileKind | 'avatar';
  user_id: number;
  chat_id: number | null;
  created_at: string;
  updated_at: string;
  /** a picture's size in pixels, when its bytes tell it */
  width?: number;
  height?: number;
}

export interface ContactRec {
  id: number;
  owner_id: number;
  first_name: string;
  last_name: string;
  contact_name: string;
  phone: string;
  muted: boolean;
  created_at: string;
  updated_at: string;
}

export interface CompanyRec {
  id: number;
  name: string;
  avatar: string | null;
  created_at: string;
  updated_at: string;
}

export interface DepartmentRec {
  id: number;
  company_id: number;
  parent_id: number | null;
  name: string;
  tag: string | null;
  created_at: string;
  updated_at: string;
}

export interface EmployeeRec {
  id: number;
  company_id: number;
  department_id: number;
  user_id: number | null;
  first_name: string;
  last_name: string;
  nickname: string | null;
  email: string;
  avatar: string | null;
  position: string | null;
  status: EmployeeStatus;
  created_at: string;
  updated_at: string;
  deleted_at: string | null;
}

export interface Blob {
  bytes: Buffer;
  mime: string;
}

export interface Counters {
  user: number;
  chat: number;
  message: number;
  file: number;
  contact: number;
  company: number;
  department: number;
  employee: number;
  call: number;
}

export const DELETED_TEXT = 'Сообщение удалено';

export const iso = (t: number | Date = Date.now()) => new Date(t).toISOString();
export const randomToken = (bytes = 32) => randomBytes(bytes).toString('base64url');

export class Db {
  users = new Map<number, UserRec>();
  sessions = new Map<string, SessionRec>();
  chats = new Map<number, ChatRec>();
  messages = new Map<number, MessageRec>();
  /** chat id -> its messages, oldest first (ids grow with creation order) */
  chatMessages = new Map<number, MessageRec[]>();
  files = new Map<number, FileRec>();
  contacts = new Map<number, ContactRec>();
  companies = new Map<number, CompanyRec>();
  departments = new Map<number, DepartmentRec>();
  employees = new Map<number, EmployeeRec>();
  /** stored media by path under the API base */
  blobs = new Map<string, Blob>();
  counters: Counters = { user: 0, chat: 0, message: 0, file: 0, contact: 0, company: 0, department: 0, employee: 0, call: 0 };

  next(kind: keyof Counters): number {
    return ++this.counters[kind];
  }

  // ---- users -------------------------------------------------------------

  addUser(fields: Partial<UserRec> & { first_name: string; last_name: string }): UserRec {
    const now = iso();
    const user: UserRec = {
      id: this.next('user'),
      nickname: '',
      avatar: '',
      birth: null,
      email: '',
      phone: '',
      about: '',
      is_online: false,
      last_active: null,
      created_at: now,
      updated_at: now,
      deleted_at: null,
      muted: false,
      ...fields,
    };
    this.users.set(user.id, user);
    return user;
  }

  userByPhone(phone: string): UserRec | undefined {
    for (const u of this.users.values()) if (!u.deleted_at && u.phone === phone) return u;
    return undefined;
  }

  userByNickname(nickname: string): UserRec | undefined {
    const n = nickname.toLowerCase();
    for (const u of this.users.values()) if (!u.deleted_at && u.nickname.toLowerCase() === n) return u;
    return undefined;
  }

  userByEmail(email: string): UserRec | undefined {
    const e = email.toLowerCase();
    for (const u of this.users.values()) if (!u.deleted_at && u.email.toLowerCase() === e) return u;
    return undefined;
  }

  contactOf(ownerId: number, userId: number): ContactRec | undefined {
    const user = this.users.get(userId);
    if (!user || !user.phone) return undefined;
    for (const c of this.contacts.values()) if (c.owner_id === ownerId && c.phone === user.phone) return c;
    return undefined;
  }

  /** how the viewer names this person in their contacts; "" when they are not a contact */
  contactName(viewerId: number, userId: number): string {
    if (viewerId === userId) return '';
    const c = this.contactOf(viewerId, userId);
    if (!c) return '';
    return c.contact_name || `${c.first_name} ${c.last_name}`.trim();
  }

  /** the name the viewer sees for a person: contact name, else their own names, else the nickname */
  displayName(viewerId: number, userId: number): string {
    const user = this.users.get(userId);
    if (!user) return '';
    return (
      this.contactName(viewerId, userId) ||
      `${user.first_name} ${user.last_name}`.trim() ||
      user.nickname ||
      'Пользователь'
    );
  }

  // ---- companies ---------------------------------------------------------

  employeeOf(userId: number, companyId: number): EmployeeRec | undefined {
    for (const e of this.employees.values()) {
      if (e.company_id === companyId && e.user_id === userId && !e.deleted_at) return e;
    }
    return undefined;
  }

  companiesOf(userId: number): CompanyRec[] {
    const ids = new Set<number>();
    for (const e of this.employees.values()) if (e.user_id === userId && !e.deleted_at) ids.add(e.company_id);
    return [...ids].sort((a, b) => a - b).map((id) => this.companies.get(id)!);
  }

  // ---- chats -------------------------------------------------------------

  /** ids of the users (with accounts) taking part in a chat */
  memberUserIds(chat: ChatRec): number[] {
    if (chat.company_id === null) return chat.members.map((m) => m.user_id);
    const out: number[] = [];
    for (const m of chat.employee_members) {
      const uid = this.employees.get(m.employee_id)?.user_id;
      if (uid != null && !out.includes(uid)) out.push(uid);
    }
    return out;
  }

  isMember(chat: ChatRec, userId: number): boolean {
    return this.memberUserIds(chat).includes(userId);
  }

  roleOf(chat: ChatRec, userId: number): Role | undefined {
    if (chat.company_id === null) return chat.members.find((m) => m.user_id === userId)?.role;
    for (const m of chat.employee_members) if (this.employees.get(m.employee_id)?.user_id === userId) return m.role;
    return undefined;
  }

  chatsOf(userId: number): ChatRec[] {
    return [...this.chats.values()].filter((c) => this.isMember(c, userId));
  }

  messagesOf(chatId: number): MessageRec[] {
    let list = this.chatMessages.get(chatId);
    if (!list) {
      list = [];
      this.chatMessages.set(chatId, list);
    }
    return list;
  }

  liveMessages(chatId: number): MessageRec[] {
    return this.messagesOf(chatId).filter((m) => !m.deleted);
  }

  lastMessage(chatId: number): MessageRec | undefined {
    const list = this.messagesOf(chatId);
    for (let i = list.length - 1; i >= 0; i--) if (!list[i].deleted) return list[i];
    return undefined;
  }

  lastActivity(chat: ChatRec): string {
    return this.lastMessage(chat.id)?.created_at ?? chat.created_at;
  }

  readUpTo(chat: ChatRec, userId: number): number {
    return chat.read.get(userId) ?? 0;
  }

  isRead(m: MessageRec, chat: ChatRec, viewerId: number): boolean {
    return m.author_id === viewerId || m.type === 'system' || m.id <= this.readUpTo(chat, viewerId);
  }

  pendingCount(chat: ChatRec, viewerId: number): number {
    const upTo = this.readUpTo(chat, viewerId);
    let n = 0;
    const list = this.messagesOf(chat.id);
    for (let i = list.length - 1; i >= 0 && list[i].id > upTo; i--) {
      const m = list[i];
      if (!m.deleted && m.author_id !== viewerId && m.type !== 'system') n++;
    }
    return n;
  }

  totalPending(viewerId: number): number {
    let n = 0;
    for (const c of this.chatsOf(viewerId)) n += this.pendingCount(c, viewerId);
    return n;
  }

  usersHaveRead(m: MessageRec, chat: ChatRec): number[] {
    return this.memberUserIds(chat).filter((uid) => uid !== m.author_id && this.readUpTo(chat, uid) >= m.id);
  }

  addChat(fields: Partial<ChatRec> & { is_group: boolean; company_id: number | null }): ChatRec {
    const now = iso();
    const chat: ChatRec = {
      id: this.next('chat'),
      name: '',
      avatar: '',
      description: '',
      members: [],
      employee_members: [],
      created_at: now,
      updated_at: now,
      muted: new Set(),
      pinned: new Set(),
      read: new Map(),
      calls: [],
      ...fields,
    };
    this.chats.set(chat.id, chat);
    this.chatMessages.set(chat.id, []);
    return chat;
  }

  addMessage(fields: Partial<MessageRec> & { chat_id: number; author_id: number }): MessageRec {
    const now = fields.created_at ?? iso();
    const m: MessageRec = {
      id: this.next('message'),
      text: '',
      type: 'text',
      file_ids: [],
      created_at: now,
      updated_at: now,
      is_edited: false,
      reply_to_id: null,
      forwarded_from_id: null,
      deleted: false,
      ...fields,
    };
    this.messages.set(m.id, m);
    this.messagesOf(m.chat_id).push(m);
    const chat = this.chats.get(m.chat_id);
    if (chat) chat.updated_at = m.created_at;
    return m;
  }

  addFile(fields: Omit<FileRec, 'id' | 'url' | 'created_at' | 'updated_at' | 'size'> & { created_at?: string }, blob: Blob): FileRec {
    const id = this.next('file');
    const folder = fields.kind === 'avatar' ? 'avatars' : `chat/${fields.chat_id ?? 0}`;
    const ext = fields.extension ? `.${fields.extension}` : '';
    const url = `/storage/${folder}/${id}-${randomToken(6)}${ext}`;
    const now = fields.created_at ?? iso();
    const file: FileRec = { ...fields, id, url, size: blob.bytes.length, created_at: now, updated_at: now };
    const size = fields.kind === 'images' ? pictureSize(blob.bytes) : null;
    if (size) Object.assign(file, size);
    this.files.set(id, file);
    this.blobs.set(url, blob);
    return file;
  }

  /** a private chat between two users (personal) */
  privateChatWithUser(a: number, b: number): ChatRec | undefined {
    for (const c of this.chats.values()) {
      if (c.company_id !== null || c.is_group) continue;
      const ids = c.members.map((m) => m.user_id);
      if (ids.includes(a) && ids.includes(b) && (a !== b || ids.length === 1)) return c;
    }
    return undefined;
  }

  /** a private company chat between two employees */
  privateChatWithEmployee(a: number, b: number): ChatRec | undefined {
    for (const c of this.chats.values()) {
      if (c.company_id === null || c.is_group) continue;
      const ids = c.employee_members.map((m) => m.employee_id);
      if (ids.includes(a) && ids.includes(b)) return c;
    }
    return undefined;
  }
}
