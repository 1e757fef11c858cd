import { beforeEach, describe, expect, it } from 'vitest';
import { chatProxy } from '@/entities/chat/lib/proxy';
import { chatService } from '@/entities/chat/lib/service';
import type { Chat } from '@/entities/chat/model/types';
import type { Employee } from '@/entities/company';
import { chat, message, paged, signIn, user, VIEWER_ID } from './fixtures';

const employee = (id: number, u: ReturnType<typeof user> | null, extra: Partial<Employee> = {}): Employee => ({
  id,
  user: u,
  first_name: `EmpFirst${id}`,
  last_name: `EmpLast${id}`,
  avatar: `/e${id}.png`,
  ...extra,
});

beforeEach(() => signIn());

describe('ChatProxy', () => {
  it.each<[string, Partial<Chat>, boolean]>([
    ['null company', { company_id: null }, true],
    ['company 0', { company_id: 0 }, true],
    ['company 5', { company_id: 5 }, false],
  ])('is_personal with %s', (_n, extra, expected) => {
    expect(chatProxy(chat(1, extra))!.is_personal).toBe(expected);
  });

  it.each<[string, Partial<Chat>, number | null, number | null]>([
    ['personal private', {}, 101, null],
    ['viewer is the only member', { members: [user(VIEWER_ID)] }, null, null],
    ['personal group', { is_group: true }, null, null],
    [
      'company private',
      { company_id: 3, members: [], employee_members: [employee(10, user(VIEWER_ID)), employee(11, user(7))] },
      7,
      11,
    ],
    [
      'company private, the other has no account',
      { company_id: 3, members: [], employee_members: [employee(10, user(VIEWER_ID)), employee(12, null)] },
      null,
      12,
    ],
  ])('second user and employee of a %s chat', (_n, extra, secondUserId, secondEmployeeId) => {
    const p = chatProxy(chat(1, extra))!;
    expect(p.secondUser?.id ?? null).toBe(secondUserId);
    expect(p.secondEmployee?.id ?? null).toBe(secondEmployeeId);
  });

  const online = user(5, { is_online: true });
  const offlineNoTrace = user(5, { is_online: false, last_active: null });
  const deleted = user(5, { deleted_at: '2026-01-01T00:00:00Z' });
  it.each<[string, Partial<Chat>, string]>([
    ['typing wins', { typing: 'печатает...', is_group: true }, 'печатает...'],
    ['group of one', { is_group: true, members: [user(1)] }, '1 участник'],
    ['group of three', { is_group: true, members: [user(1), user(2), user(3)] }, '3 участника'],
    ['company group counts employees', { is_group: true, members: [], employee_members: [employee(1, null), employee(2, null)] }, '2 участника'],
    ['group with no members', { is_group: true, members: [], employee_members: [] }, '0 участников'],
    ['deleted second user', { members: [user(VIEWER_ID), deleted] }, 'Удаленный аккаунт'],
    ['online second user', { members: [user(VIEWER_ID), online] }, 'online'],
    ['offline without last activity', { members: [user(VIEWER_ID), offlineNoTrace] }, 'Был(а) в сети недавно'],
    ['viewer alone', { members: [user(VIEWER_ID)] }, ''],
  ])('subtitle: %s', (_n, extra, expected) => {
    expect(chatProxy(chat(1, extra))!.subtitle).toBe(expected);
  });

  it('names a group of 21 with the singular form and a deleted company member as deleted', () => {
    const members = Array.from({ length: 21 }, (_, i) => user(i + 1));
    expect(chatProxy(chat(1, { is_group: true, members }))!.subtitle).toBe('21 участник');
    const p = chatProxy(
      chat(1, {
        company_id: 2,
        members: [],
        employee_members: [employee(1, user(VIEWER_ID)), employee(2, user(9), { deleted_at: '2026-01-01' })],
      }),
    )!;
    expect(p.isDeleted).toBe(true);
    expect(p.subtitle).toBe('Удаленный аккаунт');
  });

  it.each<[string, Partial<Chat>, string, string, boolean]>([
    ['no last message', {}, '', '', false],
    ['my text', { last_message: message(1, { author: user(VIEWER_ID), text: 'hi' }) }, 'Вы', 'hi', true],
    ['contact name', { last_message: message(1, { author: user(3, { contact_name: 'Боря' }) }) }, 'Боря', 'text 1', false],
    ['first name', { last_message: message(1, { author: user(3), type: 'images' }) }, 'First3', 'Фотография', false],
    ['last name only', { last_message: message(1, { author: user(3, { first_name: '' }), type: 'voices' }) }, 'Last3', 'Голосовое', false],
    ['no names', { last_message: message(1, { author: user(3, { first_name: '', last_name: '' }), type: 'documents' }) }, '', 'Файл', false],
    ['typing over a video', { typing: 'Аня печатает...', last_message: message(1, { type: 'videos' }) }, 'First2', 'Аня печатает...', false],
    ['audio', { last_message: message(1, { type: 'audios' }) }, 'First2', 'Аудио', false],
  ])('last message fields: %s', (_n, extra, author, title, mine) => {
    const p = chatProxy(chat(1, extra))!;
    expect(p.authorLastMessage).toBe(author);
    expect(p.lastMessageTitle).toBe(title);
    expect(p.checkIsMyLastMessage).toBe(mine);
    expect(p.date === '').toBe(!extra.last_message);
  });

  it('short members: first name with a blank, contact name first, employee without account by its own id', () => {
    const personal = chatProxy(chat(1, { members: [user(4, { last_name: null }), user(5, { contact_name: 'Кот' })] }))!;
    expect(personal.currentShortMembers.map((m) => [m.id, m.full_name])).toEqual([
      [4, 'First4 '],
      [5, 'Кот'],
    ]);
    const company = chatProxy(chat(1, { company_id: 2, employee_members: [employee(30, null), employee(31, user(8))] }))!;
    expect(company.currentShortMembers.map((m) => [m.id, m.full_name, m.avatar])).toEqual([
      [30, 'EmpFirst30 EmpLast30', '/e30.png'],
      [8, 'EmpFirst31 EmpLast31', '/e31.png'],
    ]);
  });

  it('reads derived fields anew, passes record fields through and serialises to the plain record', () => {
    const record = chat(1, { current_user_role: 'Owner', name: 'Семья' });
    const p = chatProxy(record)!;
    expect(p.isOwner).toBe(true);
    expect(p.name).toBe('Семья');
    expect(JSON.parse(JSON.stringify(p))).toEqual(JSON.parse(JSON.stringify(record)));
    expect(Object.keys(p)).not.toContain('subtitle');
    expect(chatProxy(null)).toBeNull();
  });

  it('works over a frozen record', () => {
    const p = chatProxy(Object.freeze(chat(1, { is_group: true, members: [] })))!;
    expect(p.subtitle).toBe('0 участников');
  });

  it('without a viewer no member is the viewer', () => {
    signIn(null, null);
    const p = chatProxy(chat(1, { last_message: message(1, { author: user(VIEWER_ID) }) }))!;
    expect(p.checkIsMyLastMessage).toBe(false);
    expect(p.secondUser?.id).toBe(VIEWER_ID);
  });
});

describe('chatService', () => {
  it.each<[string, number | null]>([
    ['/chats/company/4/chat/17', 17],
    ['/chats/all/chat/5', 5],
    ['/chats/all', null],
    ['/chats/all/chat/chat_gpt', null],
    ['/chats/all/chat/0', null],
    ['/chats/all/chat/', null],
    ['/call/pre_join/%7B%22chat%22%3A3%7D', null],
    ['/chats/all/chat/9/chat/10', 9],
  ])('getOpenChatId(%s)', (path, expected) => {
    expect(chatService.getOpenChatId(path)).toBe(expected);
  });

  it('reads the window path by default', () => {
    window.history.pushState({}, '', '/chats/personal/chat/42');
    expect(chatService.getOpenChatId()).toBe(42);
    window.history.pushState({}, '', '/');
  });

  it('shows each chat once, where it was seen first, and nothing without an entry', () => {
    const list = chatService.getUpdatedChatsList(paged([[chat(3), chat(2)], [chat(2, { name: 'moved' }), chat(1)]]));
    expect(list!.map((c) => [c.id, c.name])).toEqual([
      [3, 'chat 3'],
      [2, 'chat 2'],
      [1, 'chat 1'],
    ]);
    expect(chatService.getUpdatedChatsList(undefined)).toBeNull();
  });

  it('members without the viewer and their names', () => {
    const personal = chat(1, { members: [user(VIEWER_ID), user(5), user(6, { contact_name: 'Вася' })] });
    expect(chatService.getMembersIdsWithoutMe(personal)).toEqual([5, 6]);
    const company = chat(2, {
      company_id: 3,
      employee_members: [employee(1, user(VIEWER_ID)), employee(2, null), employee(3, user(9))],
    });
    expect(chatService.getMembersIdsWithoutMe(company)).toEqual([9]);
    expect(chatService.getMembersWithoutMe(null)).toBeNull();
    expect(
      [
        chatService.getMemberNameByUserId(personal, VIEWER_ID),
        chatService.getMemberNameByUserId(personal, 6),
        chatService.getMemberNameByUserId(personal, 77),
        chatService.getMemberNameByUserId(company, 9),
        chatService.getMemberNameByUserId(null, 9),
      ],
    ).toEqual(['Вы', 'Вася', '', 'EmpFirst3 EmpLast3', '']);
  });
});
