import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import moment from 'moment';
import { messageProxy } from '@/entities/message/lib/proxy';
import { momentLocalZone } from '@/shared/lib/helpers';
import { messageService, shouldNotify } from '@/entities/message/lib/service';
import { mockMessage } from '@/entities/message/lib/mock';
import type { Message, MessageProxy } from '@/entities/message/model/types';
import type { PagedEntry } from '@/shared/lib/query-cache';
import { message, paged, signIn, user, VIEWER_ID } from './fixtures';

const NOW = new Date(2026, 5, 15, 12, 0, 0); // local time, mid-year
const at = (m: moment.Moment) => m.toDate().toISOString();

beforeEach(() => {
  signIn();
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(NOW);
});
afterEach(() => vi.useRealTimers());

describe('MessageProxy', () => {
  const a = (id: number, extra: Partial<Message> = {}) => message(id, { author: user(2), ...extra });
  const b = (id: number, extra: Partial<Message> = {}) => message(id, { author: user(3), ...extra });

  it.each<[string, Message | undefined, Message, Message | undefined, boolean, boolean]>([
    ['alone', undefined, a(2), undefined, true, true],
    ['between two of the same author', a(1), a(2), a(3), false, false],
    ['after another author, before the same', b(1), a(2), a(3), true, false],
    ['after a system message of the same author', a(1, { type: 'system' }), a(2), b(3), true, true],
    ['a placeholder with a newer neighbour', a(1), a(2, { isMock: true }), a(3), false, false],
  ])('blocks: %s', (_n, prev, msg, next, first, last) => {
    const p = messageProxy({ prevMessage: prev, message: msg, nextMessage: next })!;
    expect([p.firstMessageInBlock, p.lastMessageInBlock]).toEqual([first, last]);
  });

  it.each<[string, Partial<Message>, boolean, string]>([
    ['mine', { author: user(VIEWER_ID) }, true, 'Вы'],
    ['my system message', { author: user(VIEWER_ID), type: 'system' }, false, 'Вы'],
    ['a placeholder without author', { author: {}, isMock: true }, true, 'Неизвестный'],
    ['another user', { author: user(3, { contact_name: 'Мама' }) }, false, 'Мама'],
    [
      'an employee',
      { author: user(3), author_employee: { id: 9, first_name: 'Иван', last_name: 'Петров', avatar: '/emp.png' } },
      false,
      'Иван Петров',
    ],
    ['nobody', { author: {} }, false, 'Неизвестный'],
  ])('author: %s', (_n, extra, isMy, name) => {
    const p = messageProxy({ message: message(1, extra) })!;
    expect(p.isMy).toBe(isMy);
    expect(p.authorName).toBe(name);
  });

  it('takes the employee avatar before the user avatar', () => {
    const p = messageProxy({
      message: message(1, { author: user(3, { avatar: '/u.png' }), author_employee: { id: 9, avatar: '/emp.png' } }),
    })!;
    expect(p.authorAvatar).toBe('/emp.png');
    expect(messageProxy({ message: message(1, { author: user(3, { avatar: '/u.png' }) }) })!.authorAvatar).toBe('/u.png');
    expect(messageProxy({ message: message(1, { author: {} }) })!.authorAvatar).toBe('');
  });

  it.each<[Message['type'], string]>([
    ['images', 'Отправил фото'],
    ['audios', 'Отправил аудио'],
    ['videos', 'Отправил видео'],
    ['voices', 'Отправил голосовое'],
    ['documents', 'Отправил файл'],
    ['text', 'text 1'],
    ['text-images', 'text 1'],
  ])('action of %s', (type, action) => {
    expect(messageProxy({ message: message(1, { type }) })!.action).toBe(action);
  });

  const now = () => moment(NOW);
  it.each<[string, moment.Moment, moment.Moment | undefined, string]>([
    ['today, oldest loaded', now().subtract(1, 'hour'), undefined, 'Сегодня'],
    ['yesterday', now().subtract(1, 'day').hour(20), undefined, 'Вчера'],
    ['this year', now().subtract(40, 'days'), undefined, moment(NOW).subtract(40, 'days').locale('ru').format('D MMMM')],
    ['last year', moment(new Date(2025, 2, 5, 10)), undefined, '5 марта 2025 г.'],
    ['same day as the older neighbour', now().subtract(1, 'hour'), now().subtract(2, 'hour'), ''],
    ['a day after the older neighbour', now().subtract(1, 'hour'), now().subtract(1, 'day'), 'Сегодня'],
  ])('day separator: %s', (_n, created, prevCreated, expected) => {
    const p = messageProxy({
      message: message(2, { created_at: at(created) }),
      prevMessage: prevCreated ? message(1, { created_at: at(prevCreated) }) : undefined,
    })!;
    expect(p.firstOfDay).toBe(expected);
  });

  // the neighbour's day is told apart by the time's own zone, in the zone the dates are shown in
  it.each<[string, string, string, string]>([
    ['a minute past midnight after one before it', '2026-06-15T00:01:00Z', '2026-06-14T23:59:00Z', 'Сегодня'],
    ['the same moment written in two zones', '2026-06-15T03:00:00+03:00', '2026-06-15T00:00:00.000Z', ''],
    ['a later day in another zone', '2026-06-15T01:00:00+00:00', '2026-06-14T23:00:00+02:00', 'Сегодня'],
    ['an older neighbour that is newer', '2026-06-14T10:00:00Z', '2026-06-15T10:00:00Z', ''],
    ['times without a zone', '2026-06-15 10:00:00', '2026-06-14 10:00:00', 'Сегодня'],
  ])('day separator from the record: %s', (_n, created, prevCreated, expected) => {
    const p = messageProxy({ message: message(2, { created_at: created }), prevMessage: message(1, { created_at: prevCreated }) })!;
    expect(p.firstOfDay).toBe(expected);
  });

  // the day line as moment names it, the way it was always worked out
  const byMoment = (created: string, prevCreated?: string) => {
    const day = momentLocalZone(created);
    if (prevCreated && !momentLocalZone(prevCreated).startOf('day').isBefore(day.clone().startOf('day'))) return '';
    const now = moment();
    if (now.diff(day, 'seconds') > 86400) {
      const words = day.format('LL').split(' ');
      return words.slice(0, day.isBefore(now.clone().startOf('year')) ? 4 : 2).join(' ');
    }
    return day.calendar().split(',')[0];
  };

  it.each([
    ['UTC', [2026, 5, 15, 12]],
    ['Europe/Moscow', [2026, 5, 15, 0, 20]],
    ['America/New_York', [2026, 0, 1, 0, 30]],
    ['Asia/Kolkata', [2026, 2, 8, 23, 50]],
  ] as const)('day lines in %s at %j are named as moment names them', (zone, local) => {
    const was = process.env.TZ;
    process.env.TZ = zone;
    try {
      vi.setSystemTime(new Date(...(local as unknown as [number, number])));
      const now = Date.now();
      const wrong: string[] = [];
      // every 5 h 17 min from two hours ahead to 500 days back, and a day back to the second, written in UTC and with an offset
      const times = [now - 86399000, now - 86400000, now - 86401000, now - 999, now + 1000];
      for (let ms = now + 7200000; ms > now - 500 * 86400000; ms -= 19020000) times.push(ms);
      for (const ms of times) {
        const utc = new Date(ms).toISOString();
        const zoned = moment(ms).utcOffset(180).format('YYYY-MM-DDTHH:mm:ss+03:00');
        const dayBefore = new Date(ms - 86400000).toISOString();
        for (const [created, prev] of [[utc], [zoned], [utc, dayBefore], [zoned, new Date(ms - 3600000).toISOString()]]) {
          const p = messageProxy({ message: message(2, { created_at: created }), prevMessage: prev ? message(1, { created_at: prev }) : undefined })!;
          const expected = byMoment(created, prev);
          if (p.firstOfDay !== expected) wrong.push(`${created} after ${prev}: ${p.firstOfDay} != ${expected}`);
        }
      }
      expect(wrong).toEqual([]);
    } finally {
      process.env.TZ = was;
    }
  });

  it('lists the separators in order: day, system text, unread', () => {
    const prev = message(1, { created_at: at(moment(NOW).subtract(2, 'day')), is_read: true });
    const p = messageProxy({
      prevMessage: prev,
      message: message(2, { type: 'system', text: 'Чат создан', is_read: false, created_at: at(moment(NOW).subtract(1, 'hour')) }),
    })!;
    expect(p.isFirstUnread).toBe(true);
    expect(p.systemMessages).toEqual(['Сегодня', 'Чат создан', 'Непрочитанные']);
    expect(messageProxy({ message: message(2, { is_read: false }) })!.isFirstUnread).toBe(false);
  });

  it('wraps the reply and the forwarded message, and writes go to the record', () => {
    const record = message(2, { reply_to_message: message(1, { type: 'images' }), forwarded_from_message: message(0) });
    const p = messageProxy({ message: record })!;
    expect(p.replyProxy!.action).toBe('Отправил фото');
    expect(p.proxy_forwarded_from_message!.id).toBe(0);
    (p as Message).text = 'changed';
    expect(record.text).toBe('changed');
    expect(JSON.parse(JSON.stringify(p)).text).toBe('changed');
  });

  it('works derived fields out again after a write through the proxy', () => {
    const p = messageProxy({ prevMessage: message(1, { is_read: true }), message: message(2, { is_read: false }) })!;
    expect([p.isFirstUnread, p.systemMessages]).toEqual([true, ['Непрочитанные']]);
    (p as Message).is_read = true;
    (p as Message).author = user(VIEWER_ID);
    expect([p.isFirstUnread, p.systemMessages, p.isMy, p.authorName]).toEqual([false, [], true, 'Вы']);
  });

  it('names the day line again as time goes on', () => {
    const p = messageProxy({ message: message(2, { created_at: at(moment(NOW).subtract(1, 'hour')) }) })!;
    expect([p.firstOfDay, p.systemMessages]).toEqual(['Сегодня', ['Сегодня']]);
    vi.setSystemTime(moment(NOW).add(20, 'hours').toDate());
    expect([p.firstOfDay, p.systemMessages]).toEqual(['Вчера', ['Вчера']]);
  });
});

describe('messageService', () => {
  it.each<[number | undefined, number | undefined]>([
    [0, 1],
    [30, 1],
    [31, 2],
    [61, 3],
    [60, 2],
  ])('opens a chat with %s unread at page %s', (pending, page) => {
    expect(messageService.getInitialPage({ pending_messages_count: pending! })).toBe(page);
  });

  it('opens nothing without a chat', () => {
    expect(messageService.getInitialPage(null)).toBeUndefined();
  });

  it('builds the list newest first, each id once, with the right neighbours', () => {
    const list = messageService.getUpdatedList(
      paged([
        [message(5, { author: user(3) }), message(4), message(3)],
        [message(3), message(2), message(1)],
      ]),
    );
    expect(list.map((m) => m.id)).toEqual([5, 4, 3, 2, 1]);
    // 4 and 3 share an author: 4 is not first of its block, 3 is not last of its block
    expect([list[1].firstMessageInBlock, list[1].lastMessageInBlock]).toEqual([false, true]);
    expect([list[2].firstMessageInBlock, list[2].lastMessageInBlock]).toEqual([false, false]);
    expect(messageService.getUpdatedList(undefined)).toEqual([]);
  });

  describe('a list built on from the one before', () => {
    const TODAY = at(moment(NOW).subtract(1, 'hour'));
    const DAY_BEFORE = at(moment(NOW).subtract(3, 'day'));
    // newest first; two authors in runs, a day change and an unread start inside the older pages
    const m = (id: number, extra: Partial<Message> = {}) =>
      message(id, { author: user(id % 3 ? 2 : 3), created_at: id > 4 ? TODAY : DAY_BEFORE, is_read: id < 7, ...extra });
    // a page record made once: the cache keeps a loaded page's identity while pages are added
    const made = new Map<string, PagedEntry<Message>['pages'][number]>();
    const page = (...ids: number[]) => {
      const key = ids.join(',');
      if (!made.has(key)) made.set(key, paged([ids.map((id) => m(id))]).pages[0]);
      return made.get(key)!;
    };
    const entry = (...pages: PagedEntry<Message>['pages']): PagedEntry<Message> => ({ pages, pageParams: pages.map((_, i) => i + 1) });
    const view = (list: MessageProxy[]) => list.map((p) => [p.id, p.firstMessageInBlock, p.lastMessageInBlock, p.systemMessages.join('|')]);

    it.each<[string, string[][]]>([
      ['an older page', [['9,8,7'], ['9,8,7', '6,5,4']]],
      ['two older pages, one repeating a loaded message', [['9,8,7'], ['9,8,7', '7,6,5'], ['9,8,7', '7,6,5', '4,3']]],
      ['a newer page', [['6,5,4'], ['9,8,7', '6,5,4']]],
      ['a newer page repeating the loaded edge', [['6,5,4'], ['9,8,7,6', '6,5,4']]],
      ['a newer page holding a loaded message further in', [['6,5,4'], ['9,8,5', '6,5,4']]],
      ['an empty page', [['9,8,7'], ['9,8,7', '']]],
    ])('%s: the same list as one built at once', (_n, steps) => {
      const pagesOf = (step: string[]) => step.map((ids) => page(...(ids ? ids.split(',').map(Number) : [])));
      let grown: MessageProxy[] = [];
      for (const step of steps) grown = messageService.getUpdatedList(entry(...pagesOf(step)), grown);
      made.clear();
      const fresh = messageService.getUpdatedList(entry(...pagesOf(steps[steps.length - 1])));
      expect(view(grown)).toEqual(view(fresh));
    });

    // a live change gives the entry new pages holding mostly the same records: a proxy is kept only
    // when its record and both neighbours' records are unchanged, and, where the change leaves the
    // rest in place (`exact`), every such proxy is kept
    it.each<[string, boolean, (ids: number[]) => number[]]>([
      ['a new message at the newest end', true, (ids) => [100, ...ids]],
      ['two new messages', true, (ids) => [101, 100, ...ids]],
      ['a message deleted in the middle', true, (ids) => ids.filter((id) => id !== 14)],
      ['a message edited', true, (ids) => ids.map((id) => (id === 12 ? -12 : id))],
      ['the newest five moved to the oldest end', false, (ids) => [...ids.slice(5), ...ids.slice(0, 5)]],
      ['the whole list turned round', false, (ids) => [...ids].reverse()],
      ['new messages among moved ones', false, (ids) => [100, ids[9], 101, ids[3], 102, ...ids.slice(10)]],
    ])('%s keeps the proxies of unchanged messages and neighbours', (_n, exact, change) => {
      const records = new Map<number, Message>();
      const rec = (id: number) => {
        if (!records.has(id)) records.set(id, m(Math.abs(id), { text: id < 0 ? 'правка' : `№${id}` }));
        return records.get(id)!;
      };
      const ids = Array.from({ length: 20 }, (_, i) => 20 - i);
      const one = (list: number[]) => entry({ ...paged([list.map(rec)]).pages[0] });
      const before = messageService.getUpdatedList(one(ids));
      const next = change(ids);
      const after = messageService.getUpdatedList(one(next), before);
      expect(after.map((p) => p.id)).toEqual(next.map(Math.abs));
      const kept = after.map((p) => before.includes(p));
      const expected = next.map((id, i) => {
        const j = ids.indexOf(id);
        return j >= 0 && ids[j - 1] === next[i - 1] && ids[j + 1] === next[i + 1];
      });
      if (exact) expect(kept).toEqual(expected);
      else expect(kept.filter((k, i) => k && !expected[i])).toEqual([]);
      // what a kept or a new proxy tells is what a list built at once tells
      expect(view(after)).toEqual(view(messageService.getUpdatedList(one(next))));
    });

    it('keeps the proxies of loaded messages but the one beside the new page', () => {
      // pages keep their identity in the cache as more are added
      const before = messageService.getUpdatedList(entry(page(9, 8, 7)));
      const older = entry(page(9, 8, 7), page(6, 5));
      const after = messageService.getUpdatedList(older, before);
      expect(after.slice(0, 2)).toEqual(before.slice(0, 2));
      expect(after[2]).not.toBe(before[2]);
      expect(after[2].firstOfDay).toBe('');
      const newer = entry(page(11, 10), ...older.pages);
      const latest = messageService.getUpdatedList(newer, after);
      expect(latest.map((p) => p.id)).toEqual([11, 10, 9, 8, 7, 6, 5]);
      expect(latest[2]).not.toBe(after[0]);
      expect(latest.slice(3)).toEqual(after.slice(1));
      // the same list handed in twice (a render done again) is built again, not extended twice
      expect(messageService.getUpdatedList(newer, after).map((p) => p.id)).toEqual([11, 10, 9, 8, 7, 6, 5]);
    });
  });

  it.each<[boolean, boolean, boolean, boolean]>([
    // enableNotifications, enableCompanyNotifications, isCompany, shown
    [true, true, false, true],
    [true, true, true, true],
    [true, false, false, true],
    [true, false, true, false],
    [false, true, false, false],
    [false, true, true, false],
    [false, false, false, false],
  ])('notifications %s, company %s, company message %s: shown %s', (main, company, isCompany, shown) => {
    expect(shouldNotify({ enableNotifications: main, enableCompanyNotifications: company }, isCompany)).toBe(shown);
  });

  it('gives every placeholder its own id, even within one millisecond', () => {
    const first = mockMessage({ text: 'a' });
    const second = mockMessage({ text: 'b' });
    expect(second.id).toBeGreaterThan(first.id);
    expect(first).toMatchObject({ isMock: true, sending: true, is_read: true, type: 'text', users_have_read: [], author: {} });
  });
});
