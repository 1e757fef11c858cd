import { motion } from 'framer-motion';
import { useRef, type MouseEvent, type ReactNode } from 'react';
import { useInView } from 'react-intersection-observer';
import Input from '@/shared/ui/input';
import LoadingIndicator from '@/shared/ui/loading-indicator';
import TabBar from '@/shared/ui/tab-bar';
import type { TabBarItem } from '@/shared/ui/tab-bar/types';
import type { UseReturnedType as InputState } from '@/shared/ui/input/types';
import { ChatCardView, type ChatCardData } from '../chat-card-view';
import styles from './chats-list-view.module.css';

export type ChatsListViewProps<P> = {
  searchInput: InputState;
  tabs: TabBarItem<P>[];
  activeTabId: number | undefined;
  /** the chat-bot card, first when given */
  botCard: (ChatCardData & { active: boolean }) | null;
  cards: ChatCardData[];
  activeChatId: number | null;
  searching: boolean;
  loading: boolean;
  loadingMore: boolean;
  /** called when the end of a pageable list comes into view */
  onEnd?: () => void;
  onOpen: (id: number) => void;
  onOpenBot: () => void;
  onMenu: (id: number, e: MouseEvent) => void;
  onLeave: (id: number) => void;
  /** the open context menu and the card it belongs to */
  menu?: { chatId: number; node: ReactNode } | null;
  dialogs?: ReactNode;
};

function EndSentinel({ onEnd }: { onEnd: () => void }) {
  const report = useRef(onEnd);
  report.current = onEnd;
  // reports at most every 200 ms
  const { ref } = useInView({ delay: 200, onChange: (inView) => inView && report.current() });
  return <div ref={ref} className={styles.sentinel} aria-hidden="true" />;
}

/** Search, tabs and the cards of the chat list. */
export function ChatsListView<P>(props: ChatsListViewProps<P>) {
  const { searchInput, tabs, activeTabId, botCard, cards, activeChatId, searching, loading, loadingMore } = props;
  const empty = !loading && !cards.length && !botCard;
  return (
    <div className={styles.wrapper}>
      <div className={styles.search}>
        <Input {...searchInput} prefixIcon="search" placeholder="Поиск" clearIcon aria-label="Поиск чатов" />
      </div>
      <div className={styles.tabs}>
        <TabBar items={tabs} activeItemId={activeTabId} />
      </div>
      <motion.div
        key={activeTabId}
        className={styles.list}
        role="list"
        aria-label="Чаты"
        aria-busy={loading || loadingMore}
        initial={{ opacity: 0 }}
        animate={{ opacity: 1 }}
        transition={{ duration: 0.2 }}
        data-testid="chats-list"
      >
        {botCard && <ChatCardView {...botCard} onOpen={props.onOpenBot} />}
        {cards.map((card) => (
          <ChatCardView
            key={card.id}
            {...card}
            active={card.id === activeChatId}
            onOpen={props.onOpen}
            onMenu={props.onMenu}
            onLeave={props.onLeave}
            menu={props.menu?.chatId === card.id ? props.menu.node : undefined}
          />
        ))}
        {props.onEnd && cards.length > 0 && <EndSentinel key={cards.length} onEnd={props.onEnd} />}
        {(loading || loadingMore) && (
          <div className={styles.loading}>
            <LoadingIndicator size={24} />
          </div>
        )}
        {empty && <div className={styles.empty}>{searching ? 'Ничего не найдено' : 'Чатов пока нет'}</div>}
      </motion.div>
      {props.dialogs}
    </div>
  );
}
