import { describe, expect, it } from 'vitest';
import { render } from '@testing-library/react';
import { messageMenuItems, replyHeaderLine, tickOf, type MenuInput } from '@/entities/message/lib/bubble';
import { isPrivateHost, previewImageToFetch, previewWords } from '@/entities/message/lib/link-preview';
import { messageProxy } from '@/entities/message/lib/proxy';
import { MessageView, sameBubble, type MessageViewProps } from '@/entities/message/ui/message-view';
import { chatProxy } from '@/entities/chat/lib/proxy';
import type { File, Message, MessageType } from '@/entities/message/model/types';
import { chat, message, signIn, user, VIEWER_ID } from './models/fixtures';

const NOW = Date.UTC(2026, 5, 1, 12, 0, 0);
const ago = (seconds: number) => new Date(NOW - seconds * 1000).toISOString();
const file = (id: number, url = `/files/${id}`): File => ({ id, url, name: `f${id}` });

describe('menu rows', () => {
  const base = (extra: Partial<MenuInput> & { type?: MessageType; isMy?: boolean; age?: number; readers?: number[]; isMock?: boolean } = {}) =>
    messageMenuItems({
      message: {
        type: extra.type ?? 'text',
        created_at: ago(extra.age ?? 60),
        users_have_read: extra.readers ?? [],
        isMy: extra.isMy ?? false,
        isMock: extra.isMock,
      },
      chat: extra.chat ?? { is_group: false },
      selectedText: extra.selectedText ?? '',
      downloadFile: extra.downloadFile ?? null,
      now: NOW,
    }).map((i) => i.title);

  it.each<[string, Parameters<typeof base>[0], string[]]>([
    ["another's text", {}, ['Ответить', 'Копировать текст', 'Переслать', 'Выделить']],
    ['own text', { isMy: true }, ['Ответить', 'Изменить', 'Копировать текст', 'Переслать', 'Удалить', 'Выделить']],
    ['own text of exactly 86400 s', { isMy: true, age: 86400 }, ['Ответить', 'Изменить', 'Копировать текст', 'Переслать', 'Удалить', 'Выделить']],
    ['own text of 86401 s', { isMy: true, age: 86401 }, ['Ответить', 'Копировать текст', 'Переслать', 'Удалить', 'Выделить']],
    ["another's text of a minute", { age: 60 }, ['Ответить', 'Копировать текст', 'Переслать', 'Выделить']],
    ['own picture', { isMy: true, type: 'images' }, ['Ответить', 'Изменить', 'Переслать', 'Удалить', 'Выделить']],
    ['own placeholder still on its way', { isMy: true, isMock: true }, ['Ответить', 'Копировать текст', 'Выделить']],
    ['text with a selection on the page', { selectedText: 'abc' }, ['Ответить', 'Копировать текст', 'Копировать выделенное', 'Переслать', 'Выделить']],
    [
      'selection, but a picture asked for its download',
      { type: 'images', selectedText: 'abc', downloadFile: { fileType: 'images', callback: () => {} } },
      ['Ответить', 'Переслать', 'Выделить', 'Скачать фото'],
    ],
    ['group, read by 1', { chat: { is_group: true }, readers: [5] }, ['Ответить', 'Копировать текст', 'Переслать', 'Выделить', '1 просмотр']],
    ['group, read by 2', { chat: { is_group: true }, readers: [5, 6] }, ['Ответить', 'Копировать текст', 'Переслать', 'Выделить', '2 просмотра']],
    ['group, read by 5', { chat: { is_group: true }, readers: [1, 2, 3, 4, 5] }, ['Ответить', 'Копировать текст', 'Переслать', 'Выделить', '5 просмотров']],
    ['group, read by 11', { chat: { is_group: true }, readers: Array.from({ length: 11 }, (_, i) => i) }, ['Ответить', 'Копировать текст', 'Переслать', 'Выделить', '11 просмотров']],
    ['private chat, read', { readers: [5] }, ['Ответить', 'Копировать текст', 'Переслать', 'Выделить']],
  ])('%s', (_, input, titles) => expect(base(input)).toEqual(titles));

  it.each<[MessageType, string]>([
    ['images', 'Скачать фото'],
    ['videos', 'Скачать видео'],
    ['audios', 'Скачать аудио'],
    ['voices', 'Скачать аудио'],
    ['documents', 'Скачать файл'],
    ['text-images', 'Скачать фото'],
  ])('a %s item asking for its download adds "%s"', (kind, title) => {
    const titles = base({ type: kind, downloadFile: { fileType: kind as 'images', callback: () => {} } });
    expect(titles.filter((t) => t.startsWith('Скачать'))).toEqual([title]);
  });
});

describe('reply header line', () => {
  it.each<[string, Pick<Message, 'type' | 'text' | 'files'>, string]>([
    ['text', { type: 'text', text: 'привет', files: [] }, 'привет'],
    ['one picture', { type: 'images', text: '', files: [file(1)] }, 'фото'],
    ['three pictures', { type: 'images', text: '', files: [file(1), file(2), file(3)] }, '3 фото'],
    ['a picture without address', { type: 'images', text: '', files: [file(1, '')] }, 'удалено'],
    ['two videos', { type: 'videos', text: '', files: [file(1), file(2)] }, '2 видео'],
    ['one document', { type: 'documents', text: '', files: [file(1)] }, 'файл'],
    ['two documents', { type: 'documents', text: '', files: [file(1), file(2)] }, '2 файла'],
    ['five documents', { type: 'documents', text: '', files: [1, 2, 3, 4, 5].map((i) => file(i)) }, '5 файлов'],
    ['a document without address', { type: 'documents', text: '', files: [file(1, '')] }, 'удалено'],
    ['voice', { type: 'voices', text: '', files: [file(1)] }, 'голосовое сообщение'],
    ['audio', { type: 'audios', text: '', files: [file(1)] }, 'аудио'],
  ])('%s', (_, quoted, line) => expect(replyHeaderLine(quoted)).toBe(line));
});

describe('ticks', () => {
  it.each<[string, Parameters<typeof tickOf>[0], ReturnType<typeof tickOf>]>([
    ['sending', { sending: true, isMy: true }, 'sending'],
    ['failed', { sendingError: true, isMy: true }, 'error'],
    ['own, unread', { isMy: true, users_have_read: [] }, 'sent'],
    ['own, read', { isMy: true, users_have_read: [4] }, 'read'],
    ["another's", { isMy: false, users_have_read: [4] }, null],
  ])('%s', (_, m, tick) => expect(tickOf(m)).toBe(tick));

  it('the bubble shows the same icon', () => {
    signIn();
    const own = (extra: Partial<Message>) => messageProxy({ message: message(9, { author: user(VIEWER_ID), ...extra }) })!;
    const view = (m: ReturnType<typeof own>) => render(<MessageView chat={chatProxy(chat(1))!} message={m} />).container;
    expect(view(own({ users_have_read: [5] })).querySelector('[data-tick]')?.getAttribute('data-tick')).toBe('read');
    expect(view(own({ sending: true, isMock: true })).querySelector('[data-tick]')?.getAttribute('data-tick')).toBe('sending');
  });
});

describe('link previews', () => {
  it.each<[string, string[]]>([
    ['see https://example.com/page now', ['https://example.com/page']],
    ['two https://a.ru/x and ftp://files.example.org/f.txt', ['https://a.ru/x', 'ftp://files.example.org/f.txt']],
    ['http://localhost:8765/x is skipped', []],
    ['no dots http://intranet/x', []],
    ['one line\nhttps://example.com/page', ['line\nhttps://example.com/page']],
    ['', []],
  ])('%j asks for %j', (text, words) => expect(previewWords(text).map((w) => w.word)).toEqual(words));

  it.each<[string, boolean]>([
    ['localhost', true],
    ['127.0.0.1', true],
    ['10.1.2.3', true],
    ['192.168.0.10', true],
    ['172.20.0.1', true],
    ['169.254.1.1', true],
    ['[::1]', true],
    ['example.com', false],
    ['172.32.0.1', false],
    ['8.8.8.8', false],
  ])('%s is private: %s', (host, priv) => expect(isPrivateHost(host)).toBe(priv));

  const card = (images: string[]) => ({ fullUrl: 'https://example.com', id: 0, images });
  it.each<[string, string[], boolean, string | null]>([
    ['a public picture inside the host', ['https://cdn.example.com/a.png'], true, 'https://cdn.example.com/a.png'],
    ['the same in a browser', ['https://cdn.example.com/a.png'], false, null],
    ['a loopback picture', ['http://127.0.0.1:9/a.png'], true, null],
    ['a private-network picture', ['http://192.168.1.5/a.png'], true, null],
    ['the placeholder logo', ['https://preview.tolvek.ru/static/logo.png'], true, null],
    ['a page script', ['javascript:alert(1)'], true, null],
    ['no pictures', [], true, null],
  ])('%s', (_, images, inHost, fetched) => expect(previewImageToFetch(card(images), inHost)).toBe(fetched));
});

describe('a bubble renders again', () => {
  signIn();
  const groupChat = chatProxy(chat(1, { is_group: true }))!;
  const props = (m: Message, extra: Partial<MessageViewProps> = {}, neighbours: { prev?: Message; next?: Message } = {}): MessageViewProps => ({
    chat: groupChat,
    message: messageProxy({ message: m, prevMessage: neighbours.prev, nextMessage: neighbours.next })!,
    menuMessageId: null,
    ...extra,
  });
  const m = message(10);

  it.each<[string, MessageViewProps, boolean]>([
    ['nothing changed but the proxy', props({ ...m }), true],
    ['another message opens its menu', props(m, { menuMessageId: 99 }), true],
    ['its own menu opens', props(m, { menuMessageId: 10 }), false],
    ['its text changes', props({ ...m, text: 'new' }), false],
    ['it is edited', props({ ...m, is_edited: true }), false],
    ['someone reads it', props({ ...m, users_have_read: [3] }), false],
    ['its send fails', props({ ...m, sendingError: true }), false],
    ['it becomes active', props(m, { active: true }), false],
    ['a newer message of the same author follows (no longer the last of its block)', props(m, {}, { next: message(11) }), false],
    ['an older message of the same author precedes (no longer the first of its block)', props(m, {}, { prev: message(9) }), false],
    ['its author is renamed', props({ ...m, author: user(2, { first_name: 'Другое' }) }), false],
    ['the chat is fetched again, same members', props(m, { chat: chatProxy(chat(1, { is_group: true }))! }), true],

  ])('%s: skipped %s', (_, next, skipped) => expect(sameBubble(props(m), next)).toBe(skipped));

  it('a text with a mention renders again when a member changes the nickname it names, and not for equal members', () => {
    const mention = message(12, { text: 'hi @user101' });
    const renamed = chatProxy(chat(1, { is_group: true, members: [user(1), user(101, { nickname: 'other' })] }))!;
    expect(sameBubble(props(mention), props(mention, { chat: renamed }))).toBe(false);
    expect(sameBubble(props(mention), props(mention, { chat: chatProxy(chat(1, { is_group: true }))! }))).toBe(true);
  });
});
