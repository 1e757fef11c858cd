import { render, screen } from '@testing-library/react';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { viewerStore } from '@/entities/viewer';
import { chatProxy } from '../lib/proxy';
import { chatGptCardVisible } from '../lib/chat-gpt';
import { ChatCardView, chatCardData, composerKey } from '.';
import type { Chat } from '../model/types';

const ME = { id: 1, first_name: 'Анна', last_name: 'Смирнова' };
const IVAN = { id: 2, first_name: 'Иван', last_name: 'Петров' };

const chat = (over: Partial<Chat> = {}): Chat =>
  ({
    id: 7,
    name: 'Поход',
    is_group: true,
    company_id: null,
    members: [ME, IVAN],
    pending_messages_count: 0,
    is_muted: false,
    last_message: { id: 1, type: 'text', text: 'Бери!', author: IVAN, users_have_read: [], created_at: new Date().toISOString() },
    ...over,
  }) as Chat;

const card = (c: Chat) => chatCardData(chatProxy(c)!);

beforeEach(() => viewerStore.getState().viewer.set(ME as never));

describe('what a chat card shows', () => {
  it.each<[string, Partial<Chat>, Partial<ReturnType<typeof card>>]>([
    ['a group names the author', {}, { author: 'Иван', text: 'Бери!', accent: false, tick: 'none' }],
    ['typing hides the author and the message', { typing: 'Иван печатает...' }, { author: null, text: 'Иван печатает...', typing: true }],
    [
      'a system line has no author',
      { last_message: { id: 1, type: 'system', text: 'Группа создана', author: IVAN, users_have_read: [], created_at: '' } as never },
      { author: null, text: 'Группа создана' },
    ],
    [
      'a picture is told in the accent colour',
      { is_group: false, last_message: { id: 1, type: 'images', text: '', author: IVAN, users_have_read: [], created_at: '' } as never },
      { author: null, text: 'Фотография', accent: true },
    ],
    [
      'the viewer\'s unread last message has one tick',
      { is_group: false, last_message: { id: 1, type: 'text', text: 'Я тут', author: ME, users_have_read: [], created_at: '' } as never },
      { tick: 'single' },
    ],
    [
      'the viewer\'s read last message has two',
      { is_group: false, last_message: { id: 1, type: 'text', text: 'Я тут', author: ME, users_have_read: [2], created_at: '' } as never },
      { tick: 'double' },
    ],
    ['a company chat carries the tag', { company_id: 3 }, { companyTag: true }],
    ['company 0 counts as personal', { company_id: 0 }, { companyTag: false }],
  ])('%s', (_n, over, expected) => expect(card(chat(over))).toMatchObject(expected));

  it('counts above 99 as "99+" and leaves the ticks out while unread', () => {
    render(
      <QueryClientProvider client={new QueryClient()}>
        <ChatCardView
          {...card(chat({ pending_messages_count: 150, is_group: false }))}
          tick="double"
          active={false}
          onOpen={() => undefined}
        />
      </QueryClientProvider>,
    );
    screen.getByLabelText('Непрочитанных: 99+');
    expect(screen.getByTestId('counter')).toHaveTextContent('99+');
    expect(screen.queryByLabelText('Прочитано')).toBeNull();
  });
});

describe('the bot card', () => {
  const base = { visible: true, companies: 1, tabTitle: 'Все', search: '' };
  it.each([
    [{}, true],
    [{ companies: 0 }, false],
    [{ visible: false }, false],
    [{ tabTitle: 'Личные' }, false],
    [{ tabTitle: 'ООО «Ветер»' }, true],
    [{ search: 'GPT' }, true],
    [{ search: 'chat' }, true],
    [{ search: 'бот' }, false],
    [{ search: '(' }, false],
    [{ search: '.*' }, false],
  ])('%j: %s', (over, shown) => expect(chatGptCardVisible({ ...base, ...over })).toBe(shown));
});

describe('the bot composer keys', () => {
  const key = (k: string, mods: { shiftKey?: boolean; ctrlKey?: boolean } = {}) => ({ key: k, shiftKey: false, ctrlKey: false, ...mods });
  it.each([
    [key('Enter'), '2 + 2', { send: '2 + 2' }],
    [key('Enter'), '', { text: '' }],
    [key('Enter'), '   ', { text: '   ' }],
    [key('Enter', { shiftKey: true }), 'строка', { text: 'строка\n' }],
    [key('Enter', { ctrlKey: true }), 'строка', { text: 'строка\n' }],
    [key('Enter', { shiftKey: true }), '', { text: '' }],
    [key('a'), 'текст', null],
  ])('%j on %j gives %j', (e, text, result) => expect(composerKey(e, text)).toEqual(result));
});
