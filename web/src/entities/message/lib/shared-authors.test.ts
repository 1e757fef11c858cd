import { describe, expect, it } from 'vitest';
import type { Message } from '../model/types';
import { authorSharer } from './shared-authors';

// what a page's JSON gives: every message with its own copy of each record
const user = (id: number, name = `User ${id}`) => ({ id, name, surname: 'Petrov', phone: `+7900000000${id}`, avatar: `/storage/avatars/${id}.png` });
const employee = (id: number) => ({ id, first_name: 'Иван', last_name: 'Петров', companies: [{ id: 1, name: 'Маяк' }] });
const message = (id: number, authorId: number, extra: Partial<Message> = {}) =>
  ({ id, chat_id: 1, text: `text ${id}`, type: 'text', author: user(authorId), files: [], created_at: '2026-12-01T10:00:00Z', ...extra }) as unknown as Message;
const page = (ids: number[], authorOf: (id: number) => number) => ids.map((id) => message(id, authorOf(id)));

describe('authors shared between received messages', () => {
  it('gives equal records one instance, within a page and across pages', () => {
    const share = authorSharer();
    const first = page([1, 2, 3, 4], (id) => (id % 2 ? 10 : 20));
    const second = page([5, 6], (id) => (id % 2 ? 10 : 20));
    share(first);
    share(second);
    expect(first[0].author).toBe(first[2].author);
    expect(first[0].author).toBe(second[0].author);
    expect(first[1].author).toBe(second[1].author);
    expect(first[0].author).not.toBe(first[1].author);
    // nothing a message shows changes
    expect(first.map((m) => m.author)).toEqual([user(10), user(20), user(10), user(20)]);
  });

  it.each([
    ['quoted', (m: Message, q: Message) => ({ ...m, reply_to_message: q }), (m: Message) => m.reply_to_message!],
    ['forwarded', (m: Message, q: Message) => ({ ...m, forwarded_from_message: q }), (m: Message) => m.forwarded_from_message!],
  ])('shares the author of a %s message too', (_, wrap, inner) => {
    const share = authorSharer();
    const plain = message(1, 10);
    const carrier = wrap(message(2, 20), message(3, 10)) as Message;
    share([plain, carrier]);
    expect(inner(carrier).author).toBe(plain.author);
  });

  it('shares company records and leaves messages without them as they are', () => {
    const share = authorSharer();
    const a = message(1, 10, { author_employee: employee(5) as never });
    const b = message(2, 10, { author_employee: employee(5) as never });
    const none = message(3, 10, { author_employee: null });
    share([a, b, none]);
    expect(a.author_employee).toBe(b.author_employee);
    expect(none.author_employee).toBeNull();
  });

  it('keeps a changed record apart and never alters the one already held', () => {
    const share = authorSharer();
    const before = message(1, 10);
    share([before]);
    const renamed = { ...message(2, 10), author: user(10, 'Renamed') } as Message;
    const later = { ...message(3, 10), author: user(10, 'Renamed') } as Message;
    share([renamed, later]);
    expect(renamed.author).not.toBe(before.author);
    expect(later.author).toBe(renamed.author);
    expect((before.author as unknown as { name: string }).name).toBe('User 10');
  });

  it.each([
    ['a nested value', { companies: [{ id: 1, name: 'Маяк 2' }] }],
    ['one more company', { companies: [{ id: 1, name: 'Маяк' }, { id: 2, name: 'Берег' }] }],
    ['a field more', { middle_name: 'Иванович' }],
    ['a field empty', { companies: null }],
  ])('keeps apart a record of the same id differing in %s', (_, change) => {
    const share = authorSharer();
    const a = message(1, 10, { author_employee: employee(5) as never });
    const b = message(2, 10, { author_employee: { ...employee(5), ...change } as never });
    const c = message(3, 10, { author_employee: employee(5) as never });
    share([a, b, c]);
    expect(b.author_employee).not.toBe(a.author_employee);
    expect(b.author_employee).toEqual({ ...employee(5), ...change });
    expect(c.author_employee).toBe(a.author_employee);
  });

  it('forgets the record met longest ago once it holds its limit', () => {
    const share = authorSharer(2);
    const a = message(1, 10);
    const b = message(2, 20);
    share([a, b]);
    share([message(3, 10)]); // 10 met again: 20 is now the oldest
    share([message(4, 30)]); // over the limit: 20 goes
    const again = [message(5, 10), message(6, 20)];
    share(again);
    expect(again[0].author).toBe(a.author);
    expect(again[1].author).not.toBe(b.author);
    expect(again[1].author).toEqual(user(20));
  });

  it('takes what is not a list of messages without failing', () => {
    const share = authorSharer();
    expect(() => share(undefined)).not.toThrow();
    expect(() => share(null)).not.toThrow();
    expect(() => share([null as never, { id: 1 } as never])).not.toThrow();
  });
});
