import { render, waitFor } from '@testing-library/react';
import { viewerStore } from '@/entities/viewer';
import { chatProxy } from '../../lib/proxy';
import { chatCardData } from '../chat-card-view';
import type { Chat } from '../../model/types';
import { ChatsListView, type ChatsListViewProps } from '.';

// Each card draws its avatar once per render: counting the avatars drawn counts the cards drawn.
const drawn = vi.hoisted(() => [] as string[]);
vi.mock('@/shared/ui/avatar', () => ({
  default: ({ name }: { name?: string | null }) => {
    drawn.push(name ?? '');
    return null;
  },
}));

const ME = { id: 1, first_name: 'Анна', last_name: 'Смирнова' };
const chat = (id: number, over: Partial<Chat> = {}): Chat =>
  ({
    id,
    name: `Чат ${id}`,
    is_group: false,
    company_id: null,
    members: [ME],
    pending_messages_count: 0,
    is_muted: false,
    last_message: { id: id * 10, type: 'text', text: `текст ${id}`, author: ME, users_have_read: [], created_at: '2026-01-10T10:00:00Z' },
    ...over,
  }) as Chat;

const noop = () => undefined;
const search = { value: '', error: false, errorTitle: '', onChange: noop, clear: noop, reload: noop, setError: noop, setValue: noop, onFocus: noop, asyncValidate: async () => ({ error: '', value: '' }) };

describe('the chat list draws only the cards whose chats changed', () => {
  beforeEach(() => viewerStore.getState().viewer.set(ME as never));

  it('a new page, a changed chat and an open menu each draw only their own cards', async () => {
    // the card values come from each record as the list's container gives them, built again on every change
    const props = (chats: Chat[], extra: Partial<ChatsListViewProps<unknown>> = {}): ChatsListViewProps<unknown> => ({
      searchInput: search,
      tabs: [],
      activeTabId: 1,
      botCard: null,
      cards: chats.map((c) => chatCardData(chatProxy(c)!)),
      found: null,
      activeChatId: null,
      loading: false,
      loadingMore: false,
      onOpen: noop,
      onOpenBot: noop,
      onMenu: noop,
      onLeave: noop,
      ...extra,
    });
    const first = Array.from({ length: 15 }, (_, i) => chat(i + 1));
    const view = render(<ChatsListView {...props(first)} />);
    expect(drawn.splice(0)).toHaveLength(15);

    const page = Array.from({ length: 15 }, (_, i) => chat(i + 16));
    let chats = [...first, ...page];
    view.rerender(<ChatsListView {...props(chats)} />);
    // a page at the end comes in a few cards a frame, and the end sentinel once all are in
    expect(view.getAllByTestId('chat-card')).toHaveLength(20);
    await waitFor(() => expect(view.getAllByTestId('chat-card')).toHaveLength(30));
    expect(drawn.splice(0)).toEqual(page.map((c) => c.name));

    chats = chats.map((c) => (c.id === 3 ? { ...c, pending_messages_count: 2 } : c));
    view.rerender(<ChatsListView {...props(chats)} />);
    expect(drawn.splice(0)).toEqual(['Чат 3']);

    view.rerender(<ChatsListView {...props(chats, { menu: { chatId: 20, node: <div /> } })} />);
    expect(drawn.splice(0)).toEqual(['Чат 20']);
  });
});
