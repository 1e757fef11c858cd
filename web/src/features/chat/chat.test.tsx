import { act, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { MemoryRouter, Route, Routes } from 'react-router';
import { axiosClient } from '@/shared/lib/axios-client';
import { messageStore, type MessageProxy } from '@/entities/message';
import { HighlightedMessages, botCardText, tabRoute } from '.';

const CHAT = 5;
const marked = (id: number, isMy: boolean) => ({ id, chat_id: CHAT, text: `m${id}`, isMy }) as unknown as MessageProxy;

function renderBar(messages: MessageProxy[]) {
  const qc = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  qc.setQueryData(['get-chat', CHAT], { status: 200, data: { data: { id: CHAT, name: 'Команда' } } });
  act(() => messageStore.getState().highlightedMessages.set(messages));
  render(
    <QueryClientProvider client={qc}>
      <MemoryRouter initialEntries={[`/chats/all/chat/${CHAT}`]}>
        <Routes>
          <Route path="/chats/all/chat/:chat_id" element={<HighlightedMessages />} />
        </Routes>
      </MemoryRouter>
    </QueryClientProvider>,
  );
}

beforeEach(() => {
  if (!document.getElementById('modal-root')) document.body.insertAdjacentHTML('beforeend', '<div id="modal-root"></div>');
});
afterEach(() => {
  vi.restoreAllMocks();
  act(() => {
    const s = messageStore.getState();
    s.highlightedMessages.set([]);
    s.forwardMessages.clear();
    s.openForwardMessageModal.clear();
  });
});

describe('the bar of marked messages', () => {
  it.each([
    ['only the viewer\'s own', [marked(1, true), marked(2, true)], true],
    ['someone else\'s among them', [marked(1, true), marked(2, false)], false],
  ])('with %s messages offers deletion: %s', (_n, messages, offered) => {
    renderBar(messages);
    screen.getByText('Выбрано 2 сообщения');
    expect(screen.queryByRole('button', { name: 'Удалить' }) !== null).toBe(offered);
  });

  it('asks before deleting, and deletes for everyone only after the answer', async () => {
    const remove = vi.spyOn(axiosClient, 'delete').mockResolvedValue({ status: 200, data: { data: {} } } as never);
    renderBar([marked(1, true), marked(2, true), marked(3, true)]);
    await userEvent.click(screen.getByRole('button', { name: 'Удалить' }));
    const dialog = screen.getByRole('dialog');
    within(dialog).getByText('Удалить 3 сообщения');
    expect(remove).not.toHaveBeenCalled();

    await userEvent.click(within(dialog).getByRole('button', { name: 'Удалить' }));
    expect(remove).toHaveBeenCalledWith(`/api/v2/chats/${CHAT}/messages`, { fromAll: true, messageIds: [1, 2, 3] });
    expect(messageStore.getState().highlightedMessages.value).toEqual([]);
  });

  it('a cancelled question deletes nothing and keeps the marks', async () => {
    const remove = vi.spyOn(axiosClient, 'delete');
    renderBar([marked(1, true)]);
    await userEvent.click(screen.getByRole('button', { name: 'Удалить' }));
    within(screen.getByRole('dialog')).getByText('Удалить сообщение');
    await userEvent.click(within(screen.getByRole('dialog')).getByRole('button', { name: 'Отмена' }));
    expect(remove).not.toHaveBeenCalled();
    expect(messageStore.getState().highlightedMessages.value).toHaveLength(1);
  });

  it('forwards the marked messages with the chat\'s name and clears the marks', async () => {
    const messages = [marked(1, false), marked(2, true)];
    renderBar(messages);
    await userEvent.click(screen.getByRole('button', { name: 'Переслать' }));
    const s = messageStore.getState();
    expect(s.forwardMessages.value).toEqual({ fromChatName: 'Команда', toChatId: null, messages, redirect: false });
    expect(s.openForwardMessageModal.value).toBe(true);
    expect(s.highlightedMessages.value).toEqual([]);
  });
});

describe('list helpers', () => {
  it.each([
    ['/chats/all', '/chats/all'],
    ['/chats/all/chat/12', '/chats/all'],
    ['/chats/company/3/chat/12', '/chats/company/3'],
    ['/chats/personal/chat_gpt', '/chats/personal'],
    ['/chats/company/3/chat', '/chats/company/3'],
  ])('the tab route of %s is %s', (path, route) => expect(tabRoute(path)).toBe(route));

  it.each([
    [null, 'Чат с ботом'],
    [{ role: 'user' as const, content: '2 + 2' }, 'Вы: 2 + 2'],
    [{ role: 'assistant' as const, content: '2 + 2 = 4' }, 'Бот: 2 + 2 = 4'],
  ])('the bot card after %j reads %s', (line, text) => expect(botCardText(line)).toBe(text));
});
