import { describe, expect, it } from 'vitest';
import type { MessageProxy } from '../../model/types';
import { findableWords } from './findable';

/** A message as the list holds it, with only what the row shows. */
const msg = (over: Partial<MessageProxy>): MessageProxy =>
  ({ id: 1, type: 'text', text: '', systemMessages: [], isMy: false, firstMessageInBlock: true, authorName: 'Мария Кузнецова', files: [], replyProxy: null, proxy_forwarded_from_message: null, ...over }) as MessageProxy;
const group = { is_group: true };
const personal = { is_group: false };

describe('the words an emptied box keeps of a message', () => {
  it.each<[string, MessageProxy, { is_group?: boolean }, string[]]>([
    // the row draws its lines from the last one held down to the first
    ['lines above, then the author and the text, in a group', msg({ systemMessages: ['6 октября', 'Непрочитанные'], text: '№7. Созвон' }), group, ['Непрочитанные', '6 октября', 'Мария Кузнецова', '№7. Созвон']],
    ['no author where the row shows none: a personal chat', msg({ text: 'Привет' }), personal, ['Привет']],
    ['no author where the row shows none: one\'s own message', msg({ text: 'Привет', isMy: true }), group, ['Привет']],
    ['no author where the row shows none: not the first of its block', msg({ text: 'Привет', firstMessageInBlock: false }), group, ['Привет']],
    ['a reply: the quoted author and line', msg({ text: 'Да', replyProxy: msg({ authorName: 'Иван Петров', text: '№2900. Готово?' }) }), personal, ['Иван Петров', '№2900. Готово?', 'Да']],
    ['a forward: who it came from', msg({ text: 'Смотри', proxy_forwarded_from_message: msg({ authorName: 'Сергей Морозов' }) }), personal, ['Переслано от Сергей Морозов', 'Смотри']],
    ['documents: their names and the caption', msg({ type: 'documents', text: 'Отчёт', files: [{ id: 1, url: 'u', name: 'отчёт\u202e.pdf' }] }), personal, ['Отчёт', 'отчёт.pdf']],
    ['pictures: no file names, which the row does not show; a blank caption is no words', msg({ type: 'images', text: '  ', files: [{ id: 1, url: 'u', name: 'IMG_1.jpg' }] }), personal, []],
    ['a system message: its lines alone', msg({ type: 'system', text: 'Иван создал группу', systemMessages: ['1 мая', 'Иван создал группу'] }), group, ['Иван создал группу', '1 мая']],
  ])('%s', (_name, message, chat, words) => {
    expect(findableWords(message, chat)).toEqual(words);
  });
});
