import { forwardSubtitle, forwardTitle, insertMention, mentionCandidates, textPieces, wordBeforeCursor } from './composer';
import type { MessageProxy } from '../model/types';

const lone = /[\ud800-\udbff](?![\udc00-\udfff])|(?<![\ud800-\udbff])[\udc00-\udfff]/;

describe('textPieces', () => {
  it.each([
    ['4096 units', 'x'.repeat(4096), [4096]],
    ['4097 units', 'x'.repeat(4097), [4096, 1]],
    ['10000 units', 'x'.repeat(10000), [4096, 4096, 1808]],
    ['an emoji across the boundary', 'x'.repeat(4095) + '😀' + 'y'.repeat(10), [4095, 12]],
    ['an emoji right after the boundary', 'x'.repeat(4096) + '😀', [4096, 2]],
    ['nothing', '', []],
  ])('%s', (_, text, lengths) => {
    const pieces = textPieces(text);
    expect(pieces.map((p) => p.length)).toEqual(lengths);
    expect(pieces.join('')).toBe(text);
    expect(pieces.some((p) => lone.test(p))).toBe(false);
  });

  it.each([
    ['blanks only', '   ', []],
    ['blank lines only', ' \n\t \n', []],
    ['a piece of blanks only between two of words', 'x'.repeat(4096) + ' '.repeat(4096) + 'y', ['x'.repeat(4096), 'y']],
  ])('%s: no message of blanks', (_, text, pieces) => expect(textPieces(text)).toEqual(pieces));
});

describe('mentions', () => {
  it.each([
    ['at the end', 'привет @ma', 10, '@ma'],
    ['after a line break', 'строка\n@iv', 10, '@iv'],
    ['in the middle', '@an и дальше', 3, '@an'],
    ['right after a blank', 'текст ', 6, ''],
  ])('the word before the cursor %s', (_, text, cursor, word) => {
    expect(wordBeforeCursor(text, cursor)).toBe(word);
  });

  it.each([
    ['at the end: a no-break space follows', 'привет @ma', 10, 'привет @maria_kuz\u00a0'],
    ['keeps line breaks before and after', 'раз\nдва\n@ma\nтри', 10, 'раз\nдва\n@maria_kuz\nтри'],
    ['a partly typed one before a blank and a word', '@ma дальше', 3, '@maria_kuz дальше'],
    ['in the middle of a word: the rest of it goes', '@maзз дальше', 3, '@maria_kuz дальше'],
  ])('inserting %s', (_, text, cursor, expected) => {
    const next = insertMention(text, cursor, 'maria_kuz');
    expect(next.text).toBe(expected);
    expect(next.text.slice(0, next.cursor).endsWith('maria_kuz') || next.text[next.cursor - 1] === '\u00a0').toBe(true);
  });

  const ivan = { id: 2, nickname: 'ivan_petrov' };
  const maria = { id: 3, nickname: 'maria_kuz' };
  const marat = { id: 4, nickname: 'marat' };
  const group = { is_group: true, is_personal: true, members: [ivan, maria, marat] } as never;

  it.each([
    ['"@ma" in a group', group, '@ma', 'ivan_petrov', [3, 4]],
    ['never the viewer', group, '@iv', 'ivan_petrov', []],
    ['case does not matter', group, '@MAR', 'ivan_petrov', [3, 4]],
    ['a word without "@"', group, 'ma', 'ivan_petrov', []],
    ['a private chat', { ...(group as object), is_group: false } as never, '@ma', 'ivan_petrov', []],
    [
      'a company chat: its employees',
      { is_group: true, is_personal: false, employee_members: [{ id: 9, nickname: 'maria_kuz', user: maria }, { id: 10, user: null }] } as never,
      '@ma',
      'ivan_petrov',
      [3],
    ],
  ])('candidates for %s', (_, chat, word, viewer, ids) => {
    expect(mentionCandidates(chat, word, viewer).map((u) => u.id)).toEqual(ids);
  });
});

describe('the forward header', () => {
  const m = (authorName: string, text = 't') => ({ authorName, text }) as MessageProxy;
  it.each([
    [[m('Анна')], 'Анна'],
    [[m('Анна'), m('Анна')], 'Анна'],
    [[m('Анна'), m('Иван')], 'Анна и Иван'],
    // four messages of three authors: one more author than the two named
    [[m('Анна'), m('Иван'), m('Анна'), m('Мария')], 'Анна, Иван и 1 других'],
    [[m('А'), m('Б'), m('В'), m('Г'), m('Д')], 'А, Б и 3 других'],
  ])('title %#', (messages, title) => {
    expect(forwardTitle(messages)).toBe(title);
  });

  it.each([
    [[m('А', 'один текст')], 'один текст'],
    [[m('А'), m('Б')], '2 сообщения'],
    [[m('А'), m('Б'), m('В'), m('Г'), m('Д')], '5 сообщений'],
    [Array.from({ length: 21 }, () => m('А')), '21 сообщение'],
  ])('subtitle %#', (messages, subtitle) => {
    expect(forwardSubtitle(messages)).toBe(subtitle);
  });
});
