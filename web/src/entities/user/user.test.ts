import moment from 'moment';
import 'moment/locale/ru';
import { QueryClient } from '@tanstack/react-query';
import { viewerStore } from '@/entities/viewer';
import { userProxy } from './lib/proxy';
import { NetworkStatuses } from './lib/constants';
import { userGateway } from './model/gateway';
import type { User } from './model/types';

const openChat = vi.hoisted(() => ({ id: undefined as number | undefined }));
vi.mock('@/entities/chat', () => ({ chatService: { getOpenChatId: () => openChat.id } }));

moment.locale('ru');

const base: User = {
  id: 2,
  nickname: 'ivan_p',
  first_name: '',
  last_name: '',
  contact_name: '',
  avatar: '',
  birth: '',
  email: '',
  phone: '',
  about: '',
  is_online: false,
  last_active: '',
  created_at: '',
  updated_at: '',
  deleted_at: null,
};
const user = (over: Partial<User>): User => ({ ...base, ...over });

beforeEach(() => {
  viewerStore.setStateOutsideComponent({ viewer: { id: 1 } as any });
  openChat.id = undefined;
});

describe('userProxy', () => {
  it.each([
    ['only a nickname', {}, 'ivan_p'],
    ['only a first name', { first_name: 'Иван' }, 'Иван '],
    ['first and last names', { first_name: 'Иван', last_name: 'Петров' }, 'Иван Петров'],
    ['only a last name', { last_name: 'Петров' }, ' Петров'],
    ['a contact name', { first_name: 'Иван', contact_name: 'Ваня с работы' }, 'Ваня с работы'],
  ])('full_name with %s', (_, over, name) => {
    expect(userProxy(user(over))!.full_name).toBe(name);
  });

  it('gives nothing for no user', () => {
    expect(userProxy(undefined)).toBeNull();
    expect(userProxy(null)).toBeNull();
  });

  it('counts the viewer as online whatever the record says', () => {
    const me = userProxy(user({ id: 1, is_online: false }))!;
    expect(me.viewer).toBe(true);
    expect(me.networkStatus).toBe('online');
    expect(NetworkStatuses[me.networkStatus]).toBe('var(--status-inoffice)');
  });

  it('reads an unknown last activity as recently seen', () => {
    const p = userProxy(user({}))!;
    expect(p.formatted_last_active).toBe('Был(а) в сети недавно');
    expect(p.networkStatus).toBe('Был(а) в сети недавно');
    expect(NetworkStatuses[p.networkStatus]).toBeUndefined();
  });

  it('writes the last activity as a Russian calendar text at the local offset', () => {
    const now = moment.utc().subtract(1, 'day').hour(12).minute(0);
    const p = userProxy(user({ last_active: now.format('YYYY-MM-DDTHH:mm:ss.SSSSSS[Z]') }))!;
    expect(p.formatted_last_active).toMatch(/^Вчера, в \d{1,2}:\d{2}$/);
  });

  it('formats the birth date in long Russian form and marks deleted accounts', () => {
    const p = userProxy(user({ birth: '1990-03-05 00:00:00', deleted_at: '2024-01-01T00:00:00Z' }))!;
    expect(p.formatted_birth).toBe('5 марта 1990 г.');
    expect(p.isDeleted).toBe(true);
    expect(userProxy(user({}))!.formatted_birth).toBeUndefined();
  });

  it('computes anew on every read and serialises to the plain record', () => {
    const record = user({ first_name: 'Иван' });
    const p = userProxy(record)!;
    record.contact_name = 'Ваня';
    expect(p.full_name).toBe('Ваня');
    expect(JSON.parse(JSON.stringify(p))).toEqual(record);
    expect(p.nickname).toBe('ivan_p');
  });
});

describe('userGateway on "UserUpdated"', () => {
  const chats = () => ({
    pages: [
      {
        status: 200,
        data: {
          data: [
            { id: 10, is_group: false, members: [user({ id: 1 }), user({ id: 2, first_name: 'Иван' })] },
            { id: 11, is_group: true, members: [user({ id: 1 }), user({ id: 2, first_name: 'Иван' })] },
          ],
          meta: { current_page: 1, last_page: 1 },
        },
      },
    ],
    pageParams: [1],
  });
  const frame = (user_id: number, updated_values: Partial<User>) => ({ event: 'UserUpdated', data: { user_id, updated_values } });

  it('patches the person in private chats of the "all" list only, as new copies', () => {
    const qc = new QueryClient();
    const before = chats();
    qc.setQueryData(['get-chats', 'all'], before);
    qc.setQueryData(['get-chats', 'personal'], chats());
    userGateway(frame(2, { is_online: true, first_name: 'Иоанн' }), qc);
    const after = qc.getQueryData<any>(['get-chats', 'all']);
    expect(after).not.toBe(before);
    expect(after.pages[0].data.data[0].members[1]).toMatchObject({ is_online: true, first_name: 'Иоанн', nickname: 'ivan_p' });
    expect(after.pages[0].data.data[1].members[1].first_name).toBe('Иван');
    expect(qc.getQueryData<any>(['get-chats', 'personal']).pages[0].data.data[0].members[1].first_name).toBe('Иван');
    expect(before.pages[0].data.data[0].members[1].first_name).toBe('Иван');
  });

  it('leaves the list alone for the viewer but updates the open chat', () => {
    const qc = new QueryClient();
    openChat.id = 11;
    qc.setQueryData(['get-chats', 'all'], chats());
    qc.setQueryData(['get-chat', 11], { status: 200, data: { data: chats().pages[0].data.data[1] } });
    userGateway(frame(1, { first_name: 'Я' }), qc);
    expect(qc.getQueryData<any>(['get-chats', 'all']).pages[0].data.data[0].members[0].first_name).toBe('');
    expect(qc.getQueryData<any>(['get-chat', 11]).data.data.members[0].first_name).toBe('Я');
  });

  it.each([
    ['another event', { event: 'ChatUpdated', data: { user_id: 2, updated_values: { first_name: 'X' } } }],
    ['no values', { event: 'UserUpdated', data: { user_id: 2 } }],
  ])('ignores %s', (_, f) => {
    const qc = new QueryClient();
    qc.setQueryData(['get-chats', 'all'], chats());
    userGateway(f, qc);
    expect(qc.getQueryData<any>(['get-chats', 'all']).pages[0].data.data[0].members[1].first_name).toBe('Иван');
  });

  it('updates the account of an employee member of a company chat, in the list and in the open chat', () => {
    const qc = new QueryClient();
    openChat.id = 20;
    const companyChat = () => ({
      id: 20,
      is_group: false,
      company_id: 1,
      members: [],
      employee_members: [
        { id: 100, user: user({ id: 1 }) },
        { id: 101, user: user({ id: 2, is_online: false }) },
        { id: 102 },
      ],
    });
    qc.setQueryData(['get-chats', 'all'], { pages: [{ status: 200, data: { data: [companyChat()], meta: {} } }], pageParams: [1] });
    qc.setQueryData(['get-chat', 20], { status: 200, data: { data: companyChat() } });
    userGateway(frame(2, { is_online: true }), qc);
    const listed = qc.getQueryData<any>(['get-chats', 'all']).pages[0].data.data[0];
    const open = qc.getQueryData<any>(['get-chat', 20]).data.data;
    for (const chat of [listed, open]) {
      expect(chat.employee_members[1].user).toMatchObject({ id: 2, is_online: true, nickname: 'ivan_p' });
      expect(chat.employee_members[0].user.is_online).toBe(false);
      expect(chat.employee_members[2].user).toBeUndefined();
    }
  });

  it('does nothing while no chat list is cached', () => {
    const qc = new QueryClient();
    userGateway(frame(2, { first_name: 'X' }), qc);
    expect(qc.getQueryData(['get-chats', 'all'])).toBeUndefined();
  });
});
