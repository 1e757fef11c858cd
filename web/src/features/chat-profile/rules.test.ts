import { describe, expect, it } from 'vitest';
import type { Chat } from '@/entities/chat';
import { employeeProxy, type Employee } from '@/entities/company';
import type { User } from '@/entities/user';
import { chatEdits, choose, employeeRow, memberRows, pathOfChatsTab, pathOfNewChat } from './rules';

const a = { id: 1 };
const b = { id: 2 };

describe('choosing people', () => {
  it.each([
    ['private: the first pick', [], a, true, [a]],
    ['private: another replaces it', [a], b, true, [b]],
    ['private: the same again unpicks', [a], a, true, []],
    ['group: newest first', [a], b, false, [b, a]],
    ['group: the same again unpicks only it', [b, a], a, false, [b]],
  ])('%s', (_, choice, pick, single, next) => {
    expect(choose(choice, pick, single)).toEqual(next);
  });

  it('an employee without an account says so and cannot be chosen', () => {
    const noAccount = employeeProxy({ id: 9, first_name: 'Кирилл', last_name: 'Белов', user: null } as unknown as Employee)!;
    expect(employeeRow(noAccount)).toMatchObject({ id: 9, title: 'Кирилл Белов', subtitle: 'Не зарегестрирован', disabledSelect: true });
  });
});

describe('where a chat opens', () => {
  it.each([
    ['/chats/all', null, '/chats/all/chat/7'],
    ['/chats/personal/chat/3', null, '/chats/personal/chat/7'],
    ['/chats/company/1', null, '/chats/personal/chat/7'],
    ['/chats/all', 2, '/chats/all/chat/7'],
    ['/chats/personal', 2, '/chats/company/2/chat/7'],
    ['/chats/company/1/chat/5', 2, '/chats/company/2/chat/7'],
  ])('made from %s (company %s) → %s', (from, companyId, to) => {
    expect(pathOfNewChat(from, 7, companyId)).toBe(to);
  });

  it.each([
    ['/chats/all/chat/4', '/chats/all'],
    ['/chats/personal/chat/4', '/chats/personal'],
    ['/chats/company/3/chat/4', '/chats/company/3'],
  ])('leaving from %s goes to %s', (from, to) => expect(pathOfChatsTab(from)).toBe(to));
});

describe('members of a group', () => {
  const user = (id: number, first_name: string, role: string) => ({ id, first_name, last_name: '', role }) as unknown as User;
  it('splits owners from members; personal members come from the users', () => {
    const chat = { members: [user(1, 'Анна', 'Owner'), user(2, 'Иван', 'Chat member')], employee_members: [] } as unknown as Chat;
    const { owners, members } = memberRows(chat);
    expect(owners.map((r) => r.id)).toEqual([1]);
    expect(members.map((r) => r.id)).toEqual([2]);
    expect(members[0].user?.id).toBe(2);
  });

  it("takes the employees when there are no users, each role from the employee or else from its user", () => {
    const chat = {
      members: [],
      employee_members: [
        { id: 10, first_name: 'Ольга', last_name: 'Новикова', user: { id: 7, first_name: 'Ольга', role: 'Owner' } },
        { id: 11, first_name: 'Кирилл', last_name: 'Белов', role: 'Chat member', user: null },
      ],
    } as unknown as Chat;
    const { owners, members } = memberRows(chat);
    expect(owners.map((r) => r.id)).toEqual([10]);
    expect(members).toMatchObject([{ id: 11, name: 'Кирилл Белов', description: 'Не зарегистрирован' }]);
    expect(members[0].employee?.id).toBe(11);
  });
});

describe('saving the edit dialog', () => {
  it.each([
    ['nothing changed', { name: 'Поход', description: 'Горы' }, 'Поход', 'Горы', {}],
    ['no description before, none now', { name: 'Поход', description: null }, 'Поход', '', {}],
    ['a new name only', { name: 'Поход', description: 'Горы' }, 'Поход в горы', 'Горы', { name: 'Поход в горы' }],
    ['a description emptied', { name: 'Поход', description: 'Горы' }, 'Поход', '', { description: '' }],
  ])('%s', (_, chat, name, description, edits) => {
    expect(chatEdits(chat, name, description)).toEqual(edits);
  });
});
