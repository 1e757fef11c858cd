import { render, renderHook } from '@testing-library/react';
import { QueryClient } from '@tanstack/react-query';
import type { PagedEntry } from '@/shared/lib/query-cache';
import Input from '@/shared/ui/input';
import {
  SearchMessagesView,
  literalMatches,
  messageGateway,
  messageKeys,
  messageProxy,
  messageService,
  splitByMatches,
  type Message,
} from '.';

describe('matching a search text', () => {
  // [text, search, the matched pieces]
  const cases: [string, string, string[]][] = [
    ['f(x) и (y', '(', ['(', '(']],
    ['a*b и a**b', '*', ['*', '*', '*']],
    ['что? где?', '?', ['?', '?']],
    ['[1] и [2]', '[', ['[', '[']],
    ['путь C:\\tmp', '\\', ['\\']],
    ['axb', '.', []],
    ['a.b', '.', ['.']],
    ['x$ и ^y', '$', ['$']],
    ['Маяк, МАЯК и маяк', 'маяк', ['Маяк', 'МАЯК', 'маяк']],
    ['ничего', '  ', []],
    ['рядом  пробелы', ' пробелы ', ['пробелы']],
  ];

  it.each(cases)('in %j, %j is found literally and without regard to case', (text, search, found) => {
    expect(literalMatches(text, search).map((c) => text.slice(c.start, c.end))).toEqual(found);
    const pieces = splitByMatches(text, search);
    expect(pieces.map((p) => p.text).join('')).toBe(text);
    expect(pieces.filter((p) => p.match).map((p) => p.text)).toEqual(found);
  });

  // every ASCII punctuation character a keyboard gives, each alone and between letters
  const punctuation = [...'!"#$%&\'()*+,-./:;<=>?@[\\]^_`{|}~'];
  it.each(punctuation)('%j stands for itself', (c) => {
    const text = `a${c}b ${c}${c} ab`;
    expect(literalMatches(text, c).map((m) => [m.start, m.end])).toEqual([
      [1, 2],
      [4, 5],
      [5, 6],
    ]);
    expect(literalMatches(text, `a${c}b`).map((m) => text.slice(m.start, m.end))).toEqual([`a${c}b`]);
    expect(literalMatches('ab', `a${c}b`)).toEqual([]);
  });

  // words and dates people look for, and Unicode forms: [text, search, the matched pieces]
  const words: [string, string, string[]][] = [
    ['Работаем пн-пт, в сб нет', 'пн-пт', ['пн-пт']],
    ['Кто-то звонил, кто-то нет', 'кто-то', ['Кто-то', 'кто-то']],
    ['Из-за дождя', 'из-за', ['Из-за']],
    ['Пишите на e-mail или E-MAIL', 'e-mail', ['e-mail', 'E-MAIL']],
    ['встреча 2026-12-17 в 10:30', '2026-12-17', ['2026-12-17']],
    ['диапазон [a-z] и a-z', '[a-z]', ['[a-z]']],
    ['~/docs/план.txt', '/docs/', ['/docs/']],
    ['Ёлка и ёлка', 'ёлка', ['Ёлка', 'ёлка']],
    ['кофе 😀 и ещё 😀', '😀', ['😀', '😀']],
    ['привет 👍🏽 и 👍', '👍🏽', ['👍🏽']],
    ['cafe\u0301 и café', 'cafe\u0301', ['cafe\u0301']],
    ['中文-测试', '-测', ['-测']],
    ['«кавычки» и „другие“', '«кавычки»', ['«кавычки»']],
    ['тире — и – дефис', '—', ['—']],
  ];
  it.each(words)('in %j, %j is found as typed', (text, search, found) => {
    expect(literalMatches(text, search).map((c) => text.slice(c.start, c.end))).toEqual(found);
  });

  it('keeps the pieces around each occurrence, in order', () => {
    expect(splitByMatches('(a)(b', '(')).toEqual([
      { text: '(', match: true },
      { text: 'a)', match: false },
      { text: '(', match: true },
      { text: 'b', match: false },
    ]);
  });
});

const message = (id: number, text: string, extra: Partial<Message> = {}): Message =>
  ({ id, text, type: 'text', chat_id: 1, created_at: '2026-12-16T10:00:00Z', author: { id: 9 }, users_have_read: [], ...extra }) as Message;

describe('the search panel', () => {
  it('highlights each occurrence of a text with special characters and nothing else', () => {
    const { result } = renderHook(() => Input.use({ initialValue: '(' }));
    const { container } = render(
      <SearchMessagesView
        messages={[messageProxy({ message: message(1, 'итог (черновик) (2') })!]}
        searchInput={result.current}
        close={() => undefined}
        clickMessage={() => undefined}
      />,
    );
    const marks = [...container.querySelectorAll('mark')].map((m) => m.textContent);
    expect(marks).toEqual(['(', '(']);
    expect(container.querySelector('[data-testid="search-result"]')?.textContent).toContain('итог (черновик) (2');
  });

  it('shows the not-found picture only when a text is typed and nothing was found', () => {
    const typed = renderHook(() => Input.use({ initialValue: 'нет' })).result.current;
    const empty = renderHook(() => Input.use({})).result.current;
    const notFound = (input: typeof typed) => {
      const { container, unmount } = render(
        <SearchMessagesView messages={[]} searchInput={input} close={() => undefined} clickMessage={() => undefined} />,
      );
      const shown = container.textContent?.includes('Сообщений не найдено');
      unmount();
      return shown;
    };
    expect([notFound(typed), notFound(empty)]).toEqual([true, false]);
  });
});

const entry = (...pages: Message[][]): PagedEntry<Message> => ({
  pages: pages.map((data, i) => ({ status: 200, data: { data, meta: { current_page: i + 1, last_page: pages.length } } })) as never,
  pageParams: pages.map((_, i) => i + 1),
});
const texts = (qc: QueryClient, key: readonly unknown[]) =>
  (qc.getQueryData<PagedEntry<Message>>(key)?.pages ?? []).flatMap((p) => (p.data?.data ?? []).map((m) => `${m.id}:${m.text}`));

describe('search results in the cache', () => {
  const CHAT = 1;
  const OTHER = 2;
  let qc: QueryClient;
  beforeEach(() => {
    qc = new QueryClient();
    qc.setQueryData(messageKeys.messages(CHAT), entry([message(1, 'план (а)'), message(2, 'план (б)')]));
    qc.setQueryData(messageKeys.search(CHAT, '('), entry([message(1, 'план (а)')], [message(2, 'план (б)')]));
    qc.setQueryData(messageKeys.search(CHAT, 'план'), entry([message(1, 'план (а)'), message(2, 'план (б)')]));
    qc.setQueryData(messageKeys.search(OTHER, 'план'), entry([message(1, 'чужой план')]));
  });

  it('show an edit at once, in every search of that chat only', () => {
    messageService.editMessages(qc, CHAT, (m) => m.id === 2, (m) => ({ ...m, text: 'план (в)', is_edited: true }));
    expect(texts(qc, messageKeys.search(CHAT, '('))).toEqual(['1:план (а)', '2:план (в)']);
    expect(texts(qc, messageKeys.search(CHAT, 'план'))).toEqual(['1:план (а)', '2:план (в)']);
    expect(texts(qc, messageKeys.search(OTHER, 'план'))).toEqual(['1:чужой план']);
  });

  it('lose a message deleted here or announced by the socket, also without the chat\'s messages cached', () => {
    messageService.removeMessages(qc, CHAT, [1]);
    expect(texts(qc, messageKeys.search(CHAT, '('))).toEqual(['2:план (б)']);
    qc.removeQueries({ queryKey: messageKeys.messages(CHAT) });
    messageGateway({ event: 'MessagesDeleted', data: { chat_id: CHAT, messageIds: [2] } }, qc);
    expect(texts(qc, messageKeys.search(CHAT, '('))).toEqual([]);
    expect(texts(qc, messageKeys.search(CHAT, 'план'))).toEqual([]);
  });

  it('are asked for again when someone edits a message of the chat', () => {
    messageGateway({ event: 'MessageUpdated', data: { chat_id: CHAT, message_id: 2 } }, qc);
    const state = (key: readonly unknown[]) => qc.getQueryState(key)?.isInvalidated;
    expect([state(messageKeys.search(CHAT, '(')), state(messageKeys.search(CHAT, 'план')), state(messageKeys.search(OTHER, 'план'))]).toEqual([
      true,
      true,
      false,
    ]);
  });

  it('list each message once, in page order', () => {
    const value = entry([message(3, 'в'), message(2, 'б')], [message(2, 'б'), message(1, 'а')]);
    expect(messageService.searchList(value).map((m) => m.id)).toEqual([3, 2, 1]);
  });
});
