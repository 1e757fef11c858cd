import { render, screen } from '@testing-library/react';
import { viewerStore } from '@/entities/viewer';
import { EmployeeStatusView, EmployeeStatusTitles, employeeSubtitle, type EmployeeStatus } from '@/entities/company';
import { contactProxy } from './lib/proxy';
import type { Contact } from './model/types';

const contact = (over: Partial<Contact>): Contact => ({ id: 7, first_name: 'Иван', last_name: 'Петров', contact_name: '', phone: '+79161110002', muted: false, ...over });

beforeEach(() => viewerStore.setStateOutsideComponent({ viewer: { id: 1 } as any }));

describe('contactProxy', () => {
  it.each([
    ['both names', {}, 'Иван Петров'],
    ['no last name', { last_name: '' }, 'Иван '],
    ['no names at all', { first_name: null, last_name: null }, ' '],
    ['a contact name', { contact_name: 'Ваня' }, 'Ваня'],
  ])('full_name with %s', (_, over, name) => {
    expect(contactProxy(contact(over))!.full_name).toBe(name);
  });

  it('takes avatar and user proxy from the account, and nothing without one', () => {
    const withUser = contactProxy(contact({ user: { id: 2, nickname: 'ivan_petrov', avatar: '/storage/a.png', is_online: true } }))!;
    expect(withUser.avatar).toBe('/storage/a.png');
    expect(withUser.userProxy!.networkStatus).toBe('online');
    const without = contactProxy(contact({}))!;
    expect(without.avatar).toBe('');
    expect(without.userProxy).toBeNull();
    expect(contactProxy(null)).toBeNull();
  });

  it('follows its record and serialises to it', () => {
    const record = contact({});
    const p = contactProxy(record)!;
    record.contact_name = 'Ваня';
    expect(p.full_name).toBe('Ваня');
    expect(JSON.parse(JSON.stringify(p))).toEqual(record);
  });
});

describe('employees', () => {
  it.each([
    ['a position', { position: 'Архитектор', user: null }, 'Архитектор'],
    ['an account without a position', { position: null, user: { id: 5 } }, 'Должность не указана'],
    ['neither', { position: null, user: null }, 'Не зарегестрирован'],
  ])('the card subtitle with %s', (_, e, subtitle) => {
    expect(employeeSubtitle(e)).toBe(subtitle);
  });

  it('gives every status a label of its own', () => {
    const statuses = Object.keys(EmployeeStatusTitles) as EmployeeStatus[];
    expect(statuses).toHaveLength(6);
    const labels = statuses.map((status) => {
      const { unmount } = render(<EmployeeStatusView status={status} />);
      const text = screen.getByText(EmployeeStatusTitles[status]).textContent;
      unmount();
      return text;
    });
    expect(new Set(labels).size).toBe(6);
  });
});
