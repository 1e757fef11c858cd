import { beforeEach, describe, expect, it, vi } from 'vitest';
import { createElement } from 'react';
import { fireEvent, render, screen } from '@testing-library/react';
import { QueryClientProvider } from '@tanstack/react-query';
import { MessageMenu } from '@/features/message/message-menu';
import { messageStore } from '@/entities/message';
import { messageProxy } from '@/entities/message/lib/proxy';
import { NotificationStore } from '@/shared/ui/notification/store';
import type { Message } from '@/entities/message/model/types';
import { chat, message, newClient, signIn, single, user, VIEWER_ID } from './models/fixtures';

const own = (extra: Partial<Message> = {}) =>
  messageProxy({ message: message(7, { author: user(VIEWER_ID), created_at: new Date().toISOString(), ...extra }) })!;

function openMenu(m = own()) {
  const qc = newClient();
  qc.setQueryData(['get-chat', 1], single(chat(1, { name: 'Поход', is_group: true })));
  messageStore.getState().menuMessageId.set(m.id);
  render(createElement(QueryClientProvider, { client: qc }, createElement(MessageMenu, { message: m })));
  return m;
}
const press = (title: string) => fireEvent.click(screen.getByRole('menuitem', { name: title }));
const toasts = () => NotificationStore.getState().notifications.map((n) => [n.status, n.title, n.system]);

beforeEach(() => {
  signIn();
  const s = messageStore.getState();
  for (const slot of ['replyMessage', 'editMessage', 'messagesForDelete', 'forwardMessages', 'openForwardMessageModal', 'downloadFile'] as const) s[slot].clear();
  s.highlightedMessages.set([]);
  NotificationStore.setState({ notifications: [] });
});

describe('each row does what it says and closes the menu', () => {
  it.each<[string, (m: ReturnType<typeof own>) => void]>([
    ['Ответить', (m) => expect(messageStore.getState().replyMessage.value).toBe(m)],
    ['Изменить', (m) => expect(messageStore.getState().editMessage.value).toBe(m)],
    ['Удалить', (m) => expect(messageStore.getState().messagesForDelete.value).toEqual([m])],
    ['Выделить', (m) => expect(messageStore.getState().highlightedMessages.value).toEqual([m])],
    [
      'Переслать',
      (m) => {
        expect(messageStore.getState().forwardMessages.value).toEqual({ fromChatName: 'Поход', toChatId: null, messages: [m], redirect: false });
        expect(messageStore.getState().openForwardMessageModal.value).toBe(true);
      },
    ],
  ])('%s', (title, check) => {
    const m = openMenu();
    press(title);
    check(m);
    expect(messageStore.getState().menuMessageId.value).toBeNull();
  });

  it('"Изменить" on a picture says it is not yet possible and leaves the composer alone', () => {
    openMenu(own({ type: 'images', text: '', files: [{ id: 1, url: '/f/1', name: 'a.png' }] }));
    press('Изменить');
    expect(messageStore.getState().editMessage.value).toBeFalsy();
    expect(toasts()).toEqual([['info', 'Пока недоступно для изменения', true]]);
  });

  it('"Копировать текст" puts the text on the clipboard and says so', async () => {
    const writeText = vi.fn().mockResolvedValue(undefined);
    Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
    openMenu(own({ text: 'взять спальник' }));
    press('Копировать текст');
    await vi.waitFor(() => expect(toasts()).toEqual([['success', 'Текст скопирован в буфер', true]]));
    expect(writeText).toHaveBeenCalledWith('взять спальник');
  });

  it('"Скачать фото" runs the item\'s save once and forgets it', () => {
    const callback = vi.fn();
    messageStore.getState().downloadFile.set({ fileType: 'images', callback });
    openMenu(own({ type: 'images', text: '', files: [{ id: 1, url: '/f/1', name: 'a.png' }] }));
    press('Скачать фото');
    expect(callback).toHaveBeenCalledTimes(1);
    expect(messageStore.getState().downloadFile.value).toBeFalsy();
  });
});
