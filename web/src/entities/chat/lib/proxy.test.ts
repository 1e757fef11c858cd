import { beforeEach, describe, expect, it } from 'vitest';
import { viewerStore } from '@/entities/viewer';
import { chatProxy } from './proxy';
import type { Chat } from '../model/types';

const person = (id: number, over: Record<string, unknown> = {}) => ({
  id,
  nickname: `user_${id}`,
  first_name: 'Имя',
  last_name: 'Фамилия',
  is_online: false,
  last_active: '',
  deleted_at: null,
  ...over,
});

const companyPrivate = (second: Record<string, unknown>) =>
  ({
    id: 5,
    name: 'Чат',
    is_group: false,
    company_id: 1,
    members: [],
    employee_members: [
      { id: 50, user: person(1), deleted_at: null },
      { id: 51, deleted_at: null, ...second },
    ],
  }) as unknown as Chat;

beforeEach(() => {
  viewerStore.setStateOutsideComponent({ viewer: { id: 1 } as never });
});

describe('a company private chat reads its second employee and that employee account', () => {
  it.each([
    ['a deleted account', { user: person(2, { deleted_at: '2026-01-01T00:00:00Z' }) }, true, 'Удаленный аккаунт'],
    ['a deleted employee record', { user: person(2), deleted_at: '2026-01-01T00:00:00Z' }, true, 'Удаленный аккаунт'],
    ['an account online now', { user: person(2, { is_online: true }) }, false, 'online'],
    ['an account seen some time ago', { user: person(2) }, false, 'Был(а) в сети недавно'],
  ])('%s', (_name, second, deleted, subtitle) => {
    const chat = chatProxy(companyPrivate(second))!;
    expect(chat.isDeleted).toBe(deleted);
    expect(chat.subtitle).toBe(subtitle);
  });
});
