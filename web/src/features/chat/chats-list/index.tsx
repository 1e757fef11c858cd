import { startTransition, useCallback, useDeferredValue, useMemo, useRef, useState, type MouseEvent } from 'react';
import { useQueryClient } from '@tanstack/react-query';
import {
  ChatsListView,
  chatApi,
  chatCardData,
  chatGptAvatar,
  chatGptCardVisible,
  chatProxy,
  chatService,
  chatStore,
  mockChat,
  useChatsTabsAndLists,
  type ChatCardData,
  type ChatProxy,
} from '@/entities/chat';
import { messageStore } from '@/entities/message';
import { viewerApi } from '@/entities/viewer';
import { useRouter } from '@/shared/hooks/use-router';
import { ContextMenu, Icons, Modal } from '@/shared/ui';
import { botCardText, tabRoute } from './lib';

type Menu = { chatId: number; x: number; y: number };

/** The chat list: search, tabs, the chat-bot card, the cards with their menu, paging as one scrolls. */
export function ChatsList() {
  const qc = useQueryClient();
  const { navigate, pathname, params, lastPath } = useRouter();
  const lists = useChatsTabsAndLists();
  const { tabs, activeTab, activeList, foundChats, searchInput, searchText } = lists;
  const { data: profile } = viewerApi.handleGetViewer();
  const visibleChatGpt = chatStore.use.visibleChatGpt().value;
  const lastBotLine = messageStore.use.lastMessageWithChatGpt().value;

  const base = tabRoute(pathname);
  // typing stays quick: the results follow the text when the page has time for them
  const deferredSearch = useDeferredValue(searchText);
  const deferredFound = useDeferredValue(foundChats);
  const searching = deferredSearch !== '';
  // a page of new cards is drawn in slices the page can interrupt, so scrolling on never waits for it
  // (another tab's list is drawn at once: its cards are all new anyway)
  const tabId = activeTab?.id;
  const current = useMemo(() => ({ tabId, list: activeList }), [tabId, activeList]);
  const deferred = useDeferredValue(current);
  const shownList = deferred.tabId === tabId ? deferred.list : activeList;
  const cards = useMemo(() => shownList.map((chat) => chatCardData(chat)), [shownList]);
  const found = useMemo(() => (searching ? deferredFound.map((chat) => chatCardData(chat)) : null), [searching, deferredFound]);
  const byId = useMemo(
    () => new Map([...activeList, ...(searching ? deferredFound : [])].map((c) => [c.id, c])),
    [activeList, searching, deferredFound],
  );

  const botVisible = chatGptCardVisible({
    visible: visibleChatGpt !== false,
    companies: profile?.companies?.length ?? 0,
    tabTitle: activeTab?.title,
    search: deferredSearch,
  });
  const botCard = useMemo<(ChatCardData & { active: boolean }) | null>(() => {
    if (!botVisible) return null;
    const data = chatCardData(chatProxy(mockChat())!, botCardText(lastBotLine));
    return { ...data, avatar: chatGptAvatar(), date: '', tick: 'none', unread: 0, active: lastPath === 'chat_gpt' };
  }, [botVisible, lastBotLine, lastPath]);

  // the list's body is drawn again only when what it shows changes, not on each render of the page
  const nextPage = useRef(lists.getNextPage);
  nextPage.current = lists.getNextPage;
  const getNextPage = useCallback(() => nextPage.current(), []);

  // the router hands a new `navigate` with each location: read at the press, so that opening a chat
  // leaves every card but the two whose mark moves as it was
  const route = useRef({ navigate, base });
  route.current = { navigate, base };
  // the open chat's rows are drawn in slices the page may interrupt, not in one long task after the press
  const open = useCallback((id: number) => startTransition(() => route.current.navigate(`${route.current.base}/chat/${id}`)), []);
  const openBot = useCallback(() => route.current.navigate(`${route.current.base}/chat_gpt`), []);

  const [menu, setMenu] = useState<Menu | null>(null);
  // a right click on the card whose menu is open closes it: the press before the click has closed it already
  const closedByPress = useRef<{ chatId: number; at: number } | null>(null);
  const onMenu = useCallback((chatId: number, e: MouseEvent) => {
    const { clientX: x, clientY: y } = e;
    const closed = closedByPress.current;
    closedByPress.current = null;
    if (closed?.chatId === chatId && performance.now() - closed.at < 300) return;
    setMenu((m) => (m?.chatId === chatId ? null : { chatId, x, y }));
  }, []);
  const onLeave = useCallback((chatId: number) => setMenu((m) => (m?.chatId === chatId ? null : m)), []);

  const mute = chatApi.handleChatMute();
  const leave = chatApi.handleLeaveChat();
  const remove = chatApi.handleDeleteChat();

  const toggleMute = (chat: ChatProxy) => {
    const value = !chat.is_muted;
    mute.mutate(
      { value, chatId: chat.id, companyId: chat.company_id },
      // a refused change must not look done: the mark goes back
      { onError: () => chatService.updateChatEverywhere(qc, chat.id, (c) => ({ ...c, is_muted: !value })) },
    );
  };

  const confirm = Modal.useConfirm<ChatProxy>((yes, chat) => {
    if (!yes || !chat) return;
    const ref = chat.is_personal
      ? { chatId: chat.id, type: 'personal' as const }
      : { chatId: chat.id, type: 'company' as const, companyId: chat.company_id };
    (chat.is_group ? leave : remove).mutate(ref, { onSuccess: () => navigate(base) });
  });

  const askDelete = (chat: ChatProxy) =>
    confirm.open(chat, {
      title: chat.is_group ? 'Покинуть чат' : 'Удалить чат',
      okText: chat.is_group ? 'Покинуть' : 'Да, удалить',
      closeText: 'Отмена',
      subtitle: 'Вы действительно хотите удалить всю переписку и сам чат из списка чатов?',
    });

  const menuChat = menu ? byId.get(menu.chatId) : undefined;
  const menuNode = menu && menuChat && (
    <ContextMenu
      visible
      destroyed
      x={menu.x}
      y={menu.y}
      clickAway={() => {
        closedByPress.current = { chatId: menu.chatId, at: performance.now() };
        setMenu(null);
      }}
      mouseLeave={() => undefined}
      items={[
        {
          id: 'mute',
          title: menuChat.is_muted ? 'Включить уведомления' : 'Выключить уведомления',
          icon: <Icons variant={menuChat.is_muted ? 'unmute' : 'mute'} />,
          callback: () => {
            setMenu(null);
            toggleMute(menuChat);
          },
        },
        {
          id: 'delete',
          title: 'Удалить чат',
          icon: <Icons variant="delete" />,
          isRed: true,
          callback: () => {
            setMenu(null);
            askDelete(menuChat);
          },
        },
      ]}
    />
  );

  return (
    <ChatsListView
      searchInput={searchInput}
      tabs={tabs}
      activeTabId={activeTab?.id}
      botCard={botCard}
      cards={cards}
      found={found}
      activeChatId={params.chat_id ? Number(params.chat_id) : null}
      loading={searching ? lists.isSearching : lists.isLoading}
      loadingMore={!searching && lists.isFetchingNextPage}
      onEnd={!searching && lists.hasNextPage ? getNextPage : undefined}
      onOpen={open}
      onOpenBot={openBot}
      onMenu={onMenu}
      onLeave={onLeave}
      menu={menu && menuNode ? { chatId: menu.chatId, node: menuNode } : null}
      dialogs={<Modal.Confirm {...confirm} />}
    />
  );
}
