import { act, fireEvent, render, renderHook } from '@testing-library/react';
import { useLayoutEffect } from 'react';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { MemoryRouter } from 'react-router';
import { ForwardMessagesModalView, messageStore, type MessageProxy } from '@/entities/message';
import Input from '@/shared/ui/input';
import { axios } from '@/shared/lib/axios-client';
import Modal from '@/shared/ui/modal';
import { ForwardMessagesModal } from '.';

const forward = (redirect: boolean) => ({
  fromChatName: 'Архив',
  toChatId: redirect ? 5 : null,
  messages: [{ id: 1 } as MessageProxy],
  redirect,
  filesIds: redirect ? [7] : undefined,
});

beforeEach(() => {
  const root = document.createElement('div');
  root.id = 'modal-root';
  document.body.appendChild(root);
  vi.spyOn(axios, 'get').mockImplementation(() => new Promise(() => undefined));
});
afterEach(() => {
  document.getElementById('modal-root')?.remove();
  vi.restoreAllMocks();
  messageStore.getState().forwardMessages.clear();
});

describe('closing the forward picker before a chat is picked', () => {
  // a forward from the menu, and one from the media viewer, which comes marked for redirecting already
  it.each([[false], [true]])('with Escape leaves no forward behind (redirect %s)', (redirect) => {
    messageStore.getState().forwardMessages.set(forward(redirect));
    messageStore.getState().openForwardMessageModal.set(true);
    const modal = renderHook(() => Modal.use());
    act(() => modal.result.current.open());
    const qc = new QueryClient({ defaultOptions: { queries: { retry: false } } });
    const view = () => (
      <QueryClientProvider client={qc}>
        <MemoryRouter initialEntries={['/chats/all/chat/3']}>
          <ForwardMessagesModal modal={modal.result.current} />
        </MemoryRouter>
      </QueryClientProvider>
    );
    const { rerender } = render(view());
    expect(document.querySelector('[data-testid="forward-picker"]')).not.toBeNull();
    act(() => void fireEvent.keyDown(window, { key: 'Escape' }));
    rerender(view());
    expect(messageStore.getState().forwardMessages.value ?? null).toBeNull();
    expect(messageStore.getState().openForwardMessageModal.value).toBe(false);
  });
});

describe('the forward picker on a tab without chats', () => {
  const lists = (searchText: string, found: { id: number; name: string }[]) =>
    ({
      tabs: [{ id: 'personal', title: 'Личные' }],
      activeTab: { id: 'personal', title: 'Личные' },
      setActiveTab: () => undefined,
      activeList: [],
      foundChats: found.map((c) => ({ ...c, avatar: null, subtitle: '' })),
      searchInput: renderHook(() => Input.use({ initialValue: searchText })).result.current,
      searchText,
      getNextPage: () => undefined,
      isLoading: false,
    }) as never;

  it.each([
    ['a search shows what it found', 'Поход', [{ id: 4, name: 'Поход на Эльбрус' }], ['Поход на Эльбрус'], false],
    ['a search that found nothing says so', 'нет такого', [], [], true],
    ['no search: the empty tab says so', '', [], [], true],
  ])('%s', (_, text, found, names, none) => {
    const { container } = render(
      <QueryClientProvider client={new QueryClient()}>
        <ForwardMessagesModalView tabsAndLists={lists(text, found)} clickOnChat={() => undefined} back={() => undefined} />
      </QueryClientProvider>,
    );
    for (const name of names) expect(container.textContent).toContain(name);
    expect(container.textContent?.includes('Нет чатов')).toBe(none);
  });
});

describe('the forward picker as it opens', () => {
  it('shows "Все" chosen from its first frame, so the tab does not fade in a frame later', () => {
    messageStore.getState().forwardMessages.set(forward(false));
    messageStore.getState().openForwardMessageModal.set(true);
    const modal = renderHook(() => Modal.use());
    act(() => modal.result.current.open());
    const qc = new QueryClient({ defaultOptions: { queries: { retry: false } } });
    // what each render committed, read before any effect of that render runs
    const chosen: (string | null)[] = [];
    const Probe = () => {
      useLayoutEffect(() => {
        chosen.push(document.querySelector('[data-testid="forward-picker"] [role="tab"][aria-selected="true"]')?.textContent ?? null);
      });
      return null;
    };
    render(
      <QueryClientProvider client={qc}>
        <MemoryRouter initialEntries={['/chats/all/chat/3']}>
          <ForwardMessagesModal modal={modal.result.current} />
          <Probe />
        </MemoryRouter>
      </QueryClientProvider>,
    );
    expect(chosen[0]).toBe('Все');
  });
});
