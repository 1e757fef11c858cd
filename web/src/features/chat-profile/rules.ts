import type { Chat } from '@/entities/chat';
import { employeeProxy, type Employee, type EmployeeProxy } from '@/entities/company';
import type { ContactProxy } from '@/entities/contact';
import { userProxy, type User } from '@/entities/user';
import type { CardListItem } from '@/shared/ui/card/types';

/** A person the pickers offer. */
export type PersonRow = CardListItem & { id: number };

export const contactRow = (c: ContactProxy): PersonRow => ({
  id: Number(c.user?.id ?? c.id),
  title: c.full_name,
  subtitle: c.userProxy?.networkStatus ?? '',
  img: c.avatar,
  avatarNetworkStatus: c.userProxy?.networkStatus,
});

export const employeeRow = (e: EmployeeProxy): PersonRow => ({
  id: e.id,
  title: e.full_name,
  subtitle: e.userProxy ? e.userProxy.networkStatus : 'Не зарегестрирован',
  img: e.avatar,
  disabledSelect: !e.user,
});

/**
 * The next choice after a person is picked: newest first; one person at most in private mode,
 * where picking another replaces them and picking the same again unpicks them.
 */
export function choose<T extends { id: number | string }>(choice: T[], row: T, single: boolean): T[] {
  const had = choice.some((r) => r.id === row.id);
  if (single) return had ? [] : [row];
  return had ? choice.filter((r) => r.id !== row.id) : [row, ...choice];
}

/** The chats page's tab as its address shows it. */
export type ChatsTabOfPath = { type: 'all' } | { type: 'personal' } | { type: 'company'; companyId: number };

export function chatsTabOf(pathname: string): ChatsTabOfPath {
  const parts = pathname.split('/');
  if (parts[1] === 'chats' && parts[2] === 'company' && Number(parts[3])) return { type: 'company', companyId: Number(parts[3]) };
  if (parts[1] === 'chats' && parts[2] === 'personal') return { type: 'personal' };
  return { type: 'all' };
}

/** Where a newly made chat opens, given the tab the chats page shows. */
export function pathOfNewChat(pathname: string, chatId: number, companyId: number | null): string {
  const tab = chatsTabOf(pathname);
  if (!companyId) return `/chats/${tab.type === 'all' ? 'all' : 'personal'}/chat/${chatId}`;
  return tab.type === 'all' ? `/chats/all/chat/${chatId}` : `/chats/company/${companyId}/chat/${chatId}`;
}

/** The list route of the tab the chats page shows. */
export function pathOfChatsTab(pathname: string): string {
  const tab = chatsTabOf(pathname);
  return tab.type === 'company' ? `/chats/company/${tab.companyId}` : `/chats/${tab.type}`;
}

export type MemberRow = {
  id: number;
  name: string;
  avatar?: string | null;
  description: string;
  user?: User;
  employee?: Employee;
};

type RoleOf = { role?: string | null };

/** The members of a group split into owners and ordinary members. */
export function memberRows(chat: Chat | null | undefined): { owners: MemberRow[]; members: MemberRow[] } {
  const owners: MemberRow[] = [];
  const members: MemberRow[] = [];
  if (!chat) return { owners, members };
  const put = (row: MemberRow, role: string | null | undefined) => {
    if (role === 'Owner') owners.push(row);
    else if (role === 'Chat member') members.push(row);
  };
  if (chat.members?.length) {
    for (const m of chat.members) {
      const u = userProxy(m)!;
      put({ id: m.id, name: u.full_name, avatar: m.avatar, description: u.networkStatus || 'Не зарегистрирован', user: m }, (m as RoleOf).role);
    }
  } else {
    for (const e of chat.employee_members ?? []) {
      const p = employeeProxy(e)!;
      const role = (e as RoleOf).role || (e.user as RoleOf | null | undefined)?.role;
      put(
        { id: e.id, name: p.full_name, avatar: e.avatar, description: p.userProxy?.networkStatus || 'Не зарегистрирован', employee: e },
        role,
      );
    }
  }
  return { owners, members };
}

/** What saving the edit dialog sends: only what changed; an absent description counts as empty. */
export function chatEdits(chat: Pick<Chat, 'name' | 'description'>, name: string, description: string) {
  const edits: { name?: string; description?: string } = {};
  if (name !== chat.name) edits.name = name;
  if (description !== (chat.description ?? '')) edits.description = description;
  return edits;
}
