import { useMemo } from 'react';
import type { ChatProxy, UseChatsTabsAndListsReturnType } from '@/entities/chat';
import Button from '@/shared/ui/button';
import Card from '@/shared/ui/card';
import Input from '@/shared/ui/input';
import TabBar from '@/shared/ui/tab-bar';
import Title from '@/shared/ui/title';
import type { CardListItem } from '@/shared/ui/card/types';
import styles from './forward-messages-modal-view.module.css';

export type ForwardMessagesModalViewProps = {
  tabsAndLists: UseChatsTabsAndListsReturnType;
  clickOnChat: (chat: ChatProxy) => void;
  back: () => void;
};

/** The forward picker: search, the chat tabs and the chats to forward to. */
export function ForwardMessagesModalView({ tabsAndLists, clickOnChat, back }: ForwardMessagesModalViewProps) {
  const { tabs, activeTab, setActiveTab, activeList, foundChats, searchInput, searchText, getNextPage } = tabsAndLists;
  const searching = searchText !== '';
  const shown = searching ? foundChats : activeList;
  const items = useMemo<CardListItem[]>(
    () =>
      shown.map((chat) => ({
        id: chat.id,
        title: chat.name ?? '',
        img: chat.avatar ?? null,
        subtitle: chat.subtitle,
        onClick: () => clickOnChat(chat),
      })),
    [shown, clickOnChat],
  );

  return (
    <div className={styles.picker} data-testid="forward-picker">
      <div className={styles.header}>
        <Title variant="H2">Переслать...</Title>
        <Input {...searchInput} prefixIcon="search" clearIcon placeholder="Поиск" aria-label="Поиск чата" />
      </div>
      <div className={styles.tabs}>
        <TabBar items={tabs} activeItemId={activeTab?.id} clickTab={(tab) => setActiveTab(tab as (typeof tabs)[number])} />
      </div>
      {/* the tabs stay: another tab may well hold chats */}
      <div className={styles.list}>
        {/* a search looks through every chat, so its results show whatever the tab holds */}
        {shown.length ? (
          <Card.List items={items} visibleLastItem={(inView) => inView && !searching && getNextPage()} />
        ) : tabsAndLists.isLoading ? null : (
          <Title variant="H3M" primary={false} textAlign="center">
            Нет чатов
          </Title>
        )}
      </div>
      <div className={styles.footer}>
        <Button variant="secondary" width="100%" onClick={back}>
          Отмена
        </Button>
      </div>
    </div>
  );
}
