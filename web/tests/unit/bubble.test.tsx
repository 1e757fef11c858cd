import { describe, expect, it, vi } from 'vitest';
import { act, fireEvent, render } from '@testing-library/react';
import { appStore } from '@/entities/app';
import { messageStore } from '@/entities/message';
import { QueryClientProvider } from '@tanstack/react-query';
import { AudioEngine } from '@/shared/ui/audio';
import { axios } from '@/shared/lib/axios-client';
import { MessageMenuActions, replyHeaderLine, tickOf, type MenuInput } from '@/entities/message/lib/bubble';
import { isPrivateHost, previewImageToFetch, previewWords } from '@/entities/message/lib/link-preview';
import { mixesScripts, openableLink, withoutBidiControls } from '@/entities/message/lib/links';
import { pictureBox } from '@/entities/message/lib/bubble';
import { messageProxy } from '@/entities/message/lib/proxy';
import { MessageView, SystemMessage, sameBubble, type MessageViewProps } from '@/entities/message/ui/message-view';
import { chatProxy } from '@/entities/chat/lib/proxy';
import type { File, Message, MessageType } from '@/entities/message/model/types';
import { chat, message, newClient, signIn, user, VIEWER_ID } from './models/fixtures';

const NOW = Date.UTC(2026, 5, 1, 12, 0, 0);
const ago = (seconds: number) => new Date(NOW - seconds * 1000).toISOString();
const file = (id: number, url = `/files/${id}`): File => ({ id, url, name: `f${id}` });

describe('menu rows', () => {
  const base = (extra: Partial<MenuInput> & { type?: MessageType; isMy?: boolean; age?: number; readers?: number[]; isMock?: boolean } = {}) =>
    MessageMenuActions({
      message: {
        type: extra.type ?? 'text',
        created_at: ago(extra.age ?? 60),
        users_have_read: extra.readers ?? [],
        isMy: extra.isMy ?? false,
        isMock: extra.isMock,
      },
      chat: extra.chat ?? { is_group: false },
      selectedText: extra.selectedText ?? '',
      downloadFileType: extra.downloadFileType ?? null,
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
      { type: 'images', selectedText: 'abc', downloadFileType: 'images' },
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
    const titles = base({ type: kind, downloadFileType: kind as 'images' });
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

  it.each<[string, Partial<Message>, string | null]>([
    ['own, read', { author: user(VIEWER_ID), users_have_read: [5] }, 'read'],
    ['own, unread', { author: user(VIEWER_ID), users_have_read: [] }, 'sent'],
    ['own, on its way', { author: user(VIEWER_ID), sending: true, isMock: true }, 'sending'],
    ["another's, read", { author: user(5), users_have_read: [VIEWER_ID] }, null],
  ])('the bubble shows the same icon: %s', (_, extra, tick) => {
    signIn();
    const m = messageProxy({ message: message(9, extra) })!;
    const ticks = [...render(<MessageView chat={chatProxy(chat(1))!} message={m} />).container.querySelectorAll('[data-tick]')];
    expect(ticks.map((t) => t.getAttribute('data-tick'))).toEqual(tick ? [tick] : []);
  });

  it('a message seen sent fades to read when it is read, one mounted as read shows it at once', () => {
    signIn();
    vi.useFakeTimers();
    try {
      const own = (id: number, readers: number[]) => messageProxy({ message: message(id, { author: user(VIEWER_ID), users_have_read: readers }) })!;
      const ui = (m: ReturnType<typeof own>) => <MessageView chat={chatProxy(chat(1))!} message={m} />;
      const ticks = (c: HTMLElement) => [...c.querySelectorAll('[data-tick]')].map((t) => t.getAttribute('data-tick'));
      const sent = render(ui(own(801, [])));
      const read = render(ui(own(802, [5])));
      expect(ticks(read.container)).toEqual(['read']);
      sent.rerender(ui(own(801, [5])));
      expect(ticks(sent.container)).toEqual(['sent']);
      act(() => vi.advanceTimersByTime(200));
      expect(ticks(sent.container)).toEqual(['read']);
      expect(sent.container.querySelector('[data-tick]')?.getAttribute('class')).toMatch(/tickIn/);
    } finally {
      vi.useRealTimers();
    }
  });

  it('a changed icon replaces the old one after its fade, and every change in a row ends at the newest', () => {
    signIn();
    vi.useFakeTimers();
    try {
      const own = (extra: Partial<Message>) => messageProxy({ message: message(9, { author: user(VIEWER_ID), ...extra }) })!;
      const ui = (m: ReturnType<typeof own>) => <MessageView chat={chatProxy(chat(1))!} message={m} />;
      const view = render(ui(own({ sending: true, isMock: true })));
      const ticks = () => [...view.container.querySelectorAll('[data-tick]')].map((t) => t.getAttribute('data-tick'));
      view.rerender(ui(own({ users_have_read: [] })));
      // the old icon fades out first
      expect(ticks()).toEqual(['sending']);
      act(() => vi.advanceTimersByTime(200));
      expect(ticks()).toEqual(['sent']);
      // read while the old one still fades, then read again: the last word wins
      view.rerender(ui(own({ users_have_read: [5] })));
      view.rerender(ui(own({ sending: true, isMock: true })));
      view.rerender(ui(own({ users_have_read: [5] })));
      act(() => vi.advanceTimersByTime(200));
      expect(ticks()).toEqual(['read']);
    } finally {
      vi.useRealTimers();
    }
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
    // names are never judged by their letters, only addresses
    ['fdroid.org', false],
    ['fc.example.com', false],
    ['fe80.example.com', false],
    ['fd00::1', true],
    ['[fd12:3456::1]', true],
    ['fc00::1', true],
    ['fe80::1', true],
    ['febf::1', true],
    ['fec0::1', false],
    ['fc::1', false],
    ['2001:db8::1', false],
    ['::', true],
    ['::ffff:127.0.0.1', true],
    ['[::ffff:7f00:1]', true],
    ['::ffff:8.8.8.8', false],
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

  ])('%s', (_, next, skipped) => expect(sameBubble(props(m), next)).toBe(skipped));

  it('a text with a mention renders again when a member changes the nickname it names, and not for equal members', () => {
    const mention = message(12, { text: 'hi @user101' });
    const renamed = chatProxy(chat(1, { is_group: true, members: [user(1), user(101, { nickname: 'other' })] }))!;
    expect(sameBubble(props(mention), props(mention, { chat: renamed }))).toBe(false);
    expect(sameBubble(props(mention), props(mention, { chat: chatProxy(chat(1, { is_group: true }))! }))).toBe(true);
  });
});

describe('quotes and forwards', () => {
  signIn();
  const show = (m: Message) =>
    render(
      <QueryClientProvider client={newClient()}>
        <AudioEngine>
          <MessageView chat={chatProxy(chat(1, { is_group: true }))!} message={messageProxy({ message: m })!} />
        </AudioEngine>
      </QueryClientProvider>,
    ).container;
  const anna = user(3, { first_name: 'Анна', last_name: 'Смирнова' });

  it.each<[string, Message, string, string | null]>([
    ['a reply to three pictures', message(20, { text: 'красиво', reply_to_message: message(5, { author: anna, type: 'images', text: '', files: [file(1), file(2), file(3)] }) }), '3 фото', 'красиво'],
    ['a reply to a deleted message', message(21, { text: 'что там было?', reply_to_message: message(6, { author: anna, text: 'Сообщение удалено' }) }), 'Сообщение удалено', 'Сообщение удалено'],
  ])('%s', (_, m, line, body) => {
    const view = show(m);
    expect(view.querySelector('[data-testid="reply-line"]')?.textContent).toBe(line);
    expect(view.querySelector('[data-testid="message-reply"]')?.textContent).toContain('Анна Смирнова');
    if (body) expect(view.textContent).toContain(body);
  });

  it('a forwarded text names the original author and shows the forwarding message\'s text once', () => {
    const view = show(message(22, { text: 'вот', forwarded_from_message: message(8, { author: anna, text: 'вот' }) }));
    const box = view.querySelector('[data-testid="message-forward"]')!;
    expect(box.textContent).toContain('Переслано от Анна Смирнова');
    expect(view.querySelector('[data-testid="message-text"]')?.textContent?.match(/вот/g)).toHaveLength(1);
  });

  it('a forwarded voice message plays the forwarded file', () => {
    const voice = message(9, { author: anna, type: 'voices', text: '', files: [{ ...file(4), user_id: 3 }] });
    const view = show(message(23, { type: 'voices', text: '', files: [], forwarded_from_message: voice }));
    expect(view.querySelector('[data-testid="message-forward"]')?.textContent).toContain('Переслано от Анна Смирнова');
    expect(view.querySelectorAll('[data-testid="voice-item"]')).toHaveLength(1);
  });

  it('an empty system line shows nothing', () => {
    expect(render(<SystemMessage text="" />).container.innerHTML).toBe('');
  });
});

describe('pictures ask for the viewer', () => {
  const pictures = (n: number) => message(30, { type: 'images', text: '', files: Array.from({ length: n }, (_, i) => file(i + 1)) });
  const show = (m: Message) =>
    render(
      <QueryClientProvider client={newClient()}>
        <MessageView chat={chatProxy(chat(1))!} message={messageProxy({ message: m })!} />
      </QueryClientProvider>,
    ).container;

  it.each([1, 3])('a click on picture %i of the message asks for it, unless a selection is under way', (n) => {
    signIn();
    appStore.getState().photoAndVideoFromSwiper.clear();
    messageStore.getState().highlightedMessages.set([]);
    const view = show(pictures(n));
    const items = view.querySelectorAll<HTMLElement>('[data-testid="image-item"]');
    expect(items).toHaveLength(n);
    fireEvent.click(items[n - 1]);
    expect(appStore.getState().photoAndVideoFromSwiper.value).toMatchObject({ type: 'img', startIndex: n - 1, items: expect.arrayContaining([expect.objectContaining({ id: n })]) });

    appStore.getState().photoAndVideoFromSwiper.clear();
    messageStore.getState().highlightedMessages.set([messageProxy({ message: message(1) })!]);
    fireEvent.click(items[0]);
    expect(appStore.getState().photoAndVideoFromSwiper.value).toBeFalsy();
    messageStore.getState().highlightedMessages.set([]);
  });
});

describe('text pieces', () => {
  const show = (text: string) =>
    render(
      <QueryClientProvider client={newClient()}>
        <MessageView chat={chatProxy(chat(1))!} message={messageProxy({ message: message(40, { text }) })!} />
      </QueryClientProvider>,
    ).container.querySelector<HTMLElement>('[data-testid="message-text"]')!;

  it('a member mention is marked, an unknown one is plain text; both end with a no-break space', () => {
    const text = show('hi @user101 and @nobody x');
    expect([...text.querySelectorAll('[data-testid="mention"]')].map((m) => m.textContent)).toEqual(['@user101']);
    expect(text.textContent).toContain('@user101\u00A0');
    expect(text.textContent).toContain('@nobody\u00A0');
  });

  it.each([
    ['write to a@b.ru', 0],
    ['see https://example.com/page', 1],
    ['two https://a.ru/x https://b.ru/y', 2],
  ])('%j: %i link cards, no anchors, the time last', (value, cards) => {
    const text = show(value);
    expect(text.querySelectorAll('[data-testid="link-card"]')).toHaveLength(cards);
    expect(text.querySelectorAll('a')).toHaveLength(0);
    expect(text.querySelectorAll('[data-testid="message-info"]')).toHaveLength(1);
    const all = [...text.querySelectorAll('[data-testid="link-card"], [data-testid="message-info"]')];
    expect(all[all.length - 1].getAttribute('data-testid')).toBe('message-info');
  });
});

describe('a right click on the bubble', () => {
  const Menu = () => <div data-testid="message-menu" />;
  const show = (recording: boolean) =>
    render(
      <QueryClientProvider client={newClient()}>
        <MessageView chat={chatProxy(chat(1))!} message={messageProxy({ message: message(50) })!} MessageMenu={Menu} voiceRecordingInProgress={recording} />
      </QueryClientProvider>,
    ).container.querySelector<HTMLElement>('[data-testid="message-bubble"]')!;

  it.each([
    [false, 50],
    [true, null],
  ])('while recording %s leaves the open menu at %s; a second right click closes it', (recording, opened) => {
    signIn();
    messageStore.getState().menuMessageId.clear();
    const bubble = show(recording);
    fireEvent.contextMenu(bubble);
    expect(messageStore.getState().menuMessageId.value ?? null).toBe(opened);
    fireEvent.contextMenu(bubble);
    expect(messageStore.getState().menuMessageId.value ?? null).toBeNull();
  });
});

describe('the open menu', () => {
  const Menu = ({ message: m }: { message: { id: number } }) => <div data-testid="message-menu">{m.id}</div>;
  const groupChat = chatProxy(chat(1, { is_group: true }))!;
  function Row({ id, clearDownloadFile }: { id: number; clearDownloadFile: () => void }) {
    const slot = messageStore.use.menuMessageId();
    return (
      <MessageView chat={groupChat} message={messageProxy({ message: message(id) })!} MessageMenu={Menu} menuMessageId={slot.value} clearDownloadFile={clearDownloadFile} />
    );
  }
  const show = () => {
    signIn();
    messageStore.getState().menuMessageId.clear();
    const clearDownloadFile = vi.fn();
    const view = render(
      <QueryClientProvider client={newClient()}>
        <Row id={60} clearDownloadFile={clearDownloadFile} />
        <Row id={61} clearDownloadFile={clearDownloadFile} />
      </QueryClientProvider>,
    );
    const bubbles = view.container.querySelectorAll<HTMLElement>('[data-testid="message-bubble"]');
    const open = () => messageStore.getState().menuMessageId.value ?? null;
    const menus = () => [...document.querySelectorAll('[data-testid="message-menu"]')].map((m) => m.textContent);
    return { view, bubbles, open, menus, clearDownloadFile };
  };

  it('a right click opens it for its message only; the opening click reaching the window keeps it, a right click elsewhere closes it', () => {
    const { view, bubbles, open, menus } = show();
    const opening = new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX: 30, clientY: 40 });
    act(() => {
      bubbles[0].dispatchEvent(opening);
    });
    expect(open()).toBe(60);
    expect(menus()).toEqual(['60']);
    // where the pointer was
    const popup = document.querySelector<HTMLElement>('[data-testid="message-menu"]')!.parentElement!;
    expect([popup.style.left, popup.style.top]).toEqual(['30px', '40px']);
    // the event that opened it may reach the window after the menu mounted
    act(() => {
      window.dispatchEvent(opening);
    });
    expect(open()).toBe(60);
    fireEvent.contextMenu(document.body);
    expect(open()).toBeNull();
    expect(menus()).toEqual([]);
    view.unmount();
  });

  it('the file a picture offered for download is dropped each time the menu closes, not while it opens or stays', () => {
    const { view, bubbles, open, clearDownloadFile } = show();
    for (let round = 1; round <= 2; round += 1) {
      fireEvent.contextMenu(bubbles[1]);
      expect(open()).toBe(61);
      expect(clearDownloadFile).toHaveBeenCalledTimes(round - 1);
      // the other bubble re-renders with the menu still open: nothing dropped
      act(() => messageStore.getState().menuMessageId.set(61));
      expect(clearDownloadFile).toHaveBeenCalledTimes(round - 1);
      act(() => messageStore.getState().menuMessageId.clear());
      expect(clearDownloadFile).toHaveBeenCalledTimes(round);
    }
    view.unmount();
  });
});

describe('link previews are asked', () => {
  const show = (text: string) =>
    render(
      <QueryClientProvider client={newClient()}>
        <MessageView chat={chatProxy(chat(1))!} message={messageProxy({ message: message(70, { text }) })!} />
      </QueryClientProvider>,
    );

  it.each<[string, string[]]>([
    ['no link at all', []],
    ['mail a@b.ru and @user101', []],
    ['a local one http://localhost:8765/x', []],
    ['see https://example.com/page', ['https://example.com/page']],
    ['two https://a.ru/x and ftp://files.example.org/f.txt', ['https://a.ru/x', 'ftp://files.example.org/f.txt']],
  ])('for %j: %j, once, and the card shows the answer', async (text, asked) => {
    signIn();
    const get = vi.spyOn(axios, 'get').mockResolvedValue({ data: { siteName: 'Сайт', title: 'Заголовок', description: 'Описание', images: [] } });
    try {
      const view = show(text);
      if (asked.length) await view.findAllByTestId('link-preview');
      // a new proxy for the same text draws again and asks nothing more
      view.rerender(
        <QueryClientProvider client={newClient()}>
          <MessageView chat={chatProxy(chat(1))!} message={messageProxy({ message: message(70, { text, is_edited: true }) })!} />
        </QueryClientProvider>,
      );
      await act(async () => {});
      expect(get.mock.calls.map(([, config]) => (config as { params: { link: string } }).params.link)).toEqual(asked);
      expect(view.container.querySelectorAll('[data-testid="link-preview"]')).toHaveLength(asked.filter((w) => w.startsWith('http')).length);
      view.unmount();
    } finally {
      get.mockRestore();
    }
  });
});

describe('what a link shows and opens', () => {
  it.each<[string, string, { href: string; text: string } | null]>([
    ['a written web address', 'https://example.com/page', { href: 'https://example.com/page', text: 'https://example.com/page' }],
    ['a word without its scheme', 'evil.com', null],
    ['an address of mail', 'mailto:ivan@example.com', null],
    ['a file server the shell does not open', 'ftp://files.example.org/f.txt', null],
    ['a page script', 'javascript:alert(1)', null],
    ['a Latin name with a Cyrillic "а"', 'https://ex\u0430mple.com/login', { href: 'https://xn--exmple-4nf.com/login', text: 'https://xn--exmple-4nf.com/login' }],
    ['a name all in Cyrillic', 'https://пример.рф/путь', { href: 'https://xn--e1afmkfd.xn--p1ai/%D0%BF%D1%83%D1%82%D1%8C', text: 'https://пример.рф/путь' }],
    ['a right-to-left override in the path', 'https://example.com/\u202Egpj.exe', { href: 'https://example.com/%E2%80%AEgpj.exe', text: 'https://example.com/%E2%80%AEgpj.exe' }],
  ])('%s', (_, written, link) => expect(openableLink(written)).toEqual(link));

  it.each<[string, boolean]>([
    ['example.com', false],
    ['пример.рф', false],
    ['пример.com', false],
    ['ex\u0430mple.com', true],
    ['αβγ\u0430.com', true],
    ['xn--exmple-4nf.com', false],
  ])('%s mixes scripts in a label: %s', (host, mixed) => expect(mixesScripts(host)).toBe(mixed));

  it('a file name loses its direction controls, so its extension shows where it is', () => {
    expect(withoutBidiControls('счёт\u202Efdp.exe')).toBe('счётfdp.exe');
    expect(withoutBidiControls('\u2067a\u2069\u200Eb\u200F\u061C')).toBe('ab');
  });

  const textOf = (text: string) =>
    render(
      <QueryClientProvider client={newClient()}>
        <MessageView chat={chatProxy(chat(1))!} message={messageProxy({ message: message(41, { text }) })!} />
      </QueryClientProvider>,
    ).container;

  it('a text with "@" makes no card of a schemeless word; a card shows a mixed host in ASCII and direction controls as codes', () => {
    const plain = textOf('пиши на ivan@example.com или заходи на evil.com, @anna');
    expect(plain.querySelectorAll('[data-testid="link-card"]')).toHaveLength(0);
    expect(plain.textContent).toContain('evil.com');
    const cards = textOf('вход https://ex\u0430mple.com/login и https://example.com/\u202Egpj.exe').querySelectorAll('[data-testid="link-card"]');
    expect([...cards].map((c) => c.textContent)).toEqual(['https://xn--exmple-4nf.com/login', 'https://example.com/%E2%80%AEgpj.exe']);
  });
});

describe('files and their words', () => {
  signIn();
  const show = (m: Message) =>
    render(
      <QueryClientProvider client={newClient()}>
        <AudioEngine>
          <MessageView chat={chatProxy(chat(1))!} message={messageProxy({ message: m })!} />
        </AudioEngine>
      </QueryClientProvider>,
    ).container;

  it.each<[MessageType, string]>([
    ['images', 'message-images'],
    ['text-images', 'message-images'],
    ['videos', 'message-videos'],
    ['documents', 'message-documents'],
    ['audios', 'message-audios'],
    ['voices', 'message-voice'],
  ])('%s: the words under the files, with the time at their end', (type, media) => {
    const view = show(message(50, { type, text: 'вид https://example.com/x 🏔', files: [{ ...file(7), user_id: VIEWER_ID }] }));
    const caption = view.querySelector('[data-testid="message-text"]')!;
    expect(caption.textContent).toContain('вид');
    expect(caption.querySelectorAll('[data-testid="link-card"]')).toHaveLength(1);
    expect(view.querySelector(`[data-testid="${media}"]`)!.compareDocumentPosition(caption) & Node.DOCUMENT_POSITION_FOLLOWING).toBeTruthy();
    expect(view.querySelectorAll('[data-testid="message-info"]')).toHaveLength(1);
    expect(caption.querySelectorAll('[data-testid="message-info"]')).toHaveLength(1);
  });

  it.each<MessageType>(['images', 'videos', 'documents', 'audios', 'voices'])('%s without words: no text, and the time once', (type) => {
    const view = show(message(51, { type, text: ' ', files: [{ ...file(8), user_id: VIEWER_ID }] }));
    expect(view.querySelectorAll('[data-testid="message-text"]')).toHaveLength(0);
    expect(view.querySelectorAll('[data-testid="message-info"]')).toHaveLength(1);
  });

  it('a document\u2019s name shows without its direction controls', () => {
    const view = show(message(52, { type: 'documents', text: '', files: [{ ...file(9), name: 'счёт\u202Efdp.exe', extension: 'exe' }] }));
    expect(view.querySelector('[data-testid="message-documents"]')!.textContent).toContain('счётfdp.exe');
    expect(view.textContent).not.toContain('\u202E');
  });
});

describe('a lone picture\u2019s box', () => {
  it.each<[string, { width?: number; height?: number }, ReturnType<typeof pictureBox>]>([
    ['the server gave its size', { width: 1600, height: 1200 }, { width: 'max(140px, min(400px, 1600px, calc(50vh * 1.3333)))', aspectRatio: '1600 / 1200', fit: 'cover' }],
    ['a small picture is not blown up past its size', { width: 160, height: 120 }, { width: 'max(140px, min(400px, 160px, calc(50vh * 1.3333)))', aspectRatio: '160 / 120', fit: 'cover' }],
    ['no size', {}, { width: '260px', height: '220px', fit: 'contain' }],
    ['a size of nothing', { width: 0, height: 300 }, { width: '260px', height: '220px', fit: 'contain' }],
  ])('%s', (_, size, box) => expect(pictureBox(size)).toEqual(box));
});
