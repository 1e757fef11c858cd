import { motion } from '@/shared/lib/motion';
import { memo, useEffect, useMemo, useRef, useState, type MouseEvent, type ReactNode } from 'react';
import { useInView } from 'react-intersection-observer';
import Input from '@/shared/ui/input';
import LoadingIndicator from '@/shared/ui/loading-indicator';
import TabBar from '@/shared/ui/tab-bar';
import type { TabBarItem, TabBarProps } from '@/shared/ui/tab-bar/types';
import type { UseReturnedType as InputState } from '@/shared/ui/input/types';
import { ChatCardView, type ChatCardData } from '../chat-card-view';
import styles from './chats-list-view.module.css';

export type ChatsListViewProps<P> = {
  searchInput: InputState;
  tabs: TabBarItem<P>[];
  activeTabId: number | undefined;
  /** the chat-bot card, first when given */
  botCard: (ChatCardData & { active: boolean }) | null;
  /** the active tab's chats */
  cards: ChatCardData[];
  /** the search results while a search text is typed; the tab's list then stays mounted, out of sight */
  found: ChatCardData[] | null;
  activeChatId: number | null;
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

type CardsProps = Pick<ChatsListViewProps<unknown>, 'activeChatId' | 'onOpen' | 'onMenu' | 'onLeave' | 'menu'>;

type ChunkProps = CardsProps & { cards: ChatCardData[] };

// A card is 74 px high and the cards are 2 px apart: a chunk off screen is skipped by the browser
// and stands in at exactly the height it will have, so the scroll bar never jumps.
const CARD_HEIGHT = 74;
const CARD_GAP = 2;
const CHUNK = 20;

const sameChunk = (a: ChunkProps, b: ChunkProps) =>
  a.cards.length === b.cards.length &&
  a.cards.every((card, i) => card === b.cards[i]) &&
  a.activeChatId === b.activeChatId &&
  a.onOpen === b.onOpen &&
  a.onMenu === b.onMenu &&
  a.onLeave === b.onLeave &&
  a.menu === b.menu;

// Cards come in chunks the browser lays out and paints only near the screen: bringing back or
// repainting a list of hundreds then costs about a screenful of cards, not the whole list.
const Chunk = memo(function Chunk({ cards, activeChatId, onOpen, onMenu, onLeave, menu }: ChunkProps) {
  return (
    <div className={styles.chunk} style={{ containIntrinsicHeight: `${cards.length * (CARD_HEIGHT + CARD_GAP) - CARD_GAP}px` }}>
      {cards.map((card) => (
        <ChatCardView
          key={card.id}
          {...card}
          active={card.id === activeChatId}
          onOpen={onOpen}
          onMenu={onMenu}
          onLeave={onLeave}
          menu={menu?.chatId === card.id ? menu.node : undefined}
        />
      ))}
    </div>
  );
}, sameChunk);

// a key typed in the search box draws the list again, not each of its hundreds of cards; a changed
// chat or an open menu draws its own chunk
const Cards = memo(function Cards({ cards, menu, ...rest }: ChunkProps) {
  const chunks: ReactNode[] = [];
  for (let at = 0; at < cards.length; at += CHUNK) {
    const part = cards.slice(at, at + CHUNK);
    const own = menu && part.some((card) => card.id === menu.chatId) ? menu : null;
    chunks.push(<Chunk key={at} cards={part} menu={own} {...rest} />);
  }
  return <>{chunks}</>;
});

const REVEAL_STEP = 5;

/**
 * How many of the cards to draw: a page added at the end comes in a few cards a frame, so that no
 * frame lays out a whole page; any other change is drawn at once.
 */
function useRevealed(cards: ChatCardData[]): number {
  const [state, setState] = useState({ base: cards, limit: cards.length });
  let { limit } = state;
  if (state.base !== cards) {
    const before = state.base;
    const grown = cards.length > before.length && before.length > 0 && before.every((c, i) => cards[i].id === c.id);
    limit = grown ? Math.min(limit, before.length) + REVEAL_STEP : cards.length;
    setState({ base: cards, limit });
  }
  useEffect(() => {
    if (limit >= cards.length) return undefined;
    const frame = requestAnimationFrame(() => setState((s) => ({ ...s, limit: s.limit + REVEAL_STEP })));
    return () => cancelAnimationFrame(frame);
  }, [limit, cards.length]);
  return Math.min(limit, cards.length);
}

const FOUND_STEP = 20;

/** Search results come in whole, but are drawn a screenful at a time, so typing never waits for them. */
function FoundCards({ found, ...cardProps }: CardsProps & { found: ChatCardData[] }) {
  const [limit, setLimit] = useState(FOUND_STEP);
  return (
    <div className={styles.cards} data-testid="found-chats">
      <Cards cards={found.slice(0, limit)} {...cardProps} />
      {found.length > limit && <EndSentinel key={limit} onEnd={() => setLimit((n) => n + FOUND_STEP)} />}
    </div>
  );
}

type BodyProps = Omit<ChatsListViewProps<unknown>, 'searchInput' | 'tabs' | 'dialogs'>;

// a key typed in the search box draws the field again; the list waits for the results (deferred by
// the caller), so the key's own render stops here
const ListBody = memo(function ListBody(props: BodyProps) {
  const { activeTabId, botCard, cards, found, loading, loadingMore } = props;
  const searching = found !== null;
  const shown = found ?? cards;
  const empty = !loading && !shown.length && !botCard;
  const cardProps = { activeChatId: props.activeChatId, onOpen: props.onOpen, onMenu: props.onMenu, onLeave: props.onLeave, menu: props.menu };
  const revealed = useRevealed(cards);
  // the first list shown (at start, from the cache) is drawn at once; another tab's fades in
  const firstTab = useRef(activeTabId);
  const fade = firstTab.current !== activeTabId;
  const drawn = useMemo(() => (revealed < cards.length ? cards.slice(0, revealed) : cards), [cards, revealed]);
  return (
    <motion.div
      key={activeTabId}
      className={styles.list}
      role="list"
      aria-label="Чаты"
      aria-busy={loading || loadingMore}
      data-more={!!props.onEnd}
      initial={fade ? { opacity: 0 } : false}
      animate={{ opacity: 1 }}
      transition={{ duration: 0.2 }}
      data-testid="chats-list"
    >
      {botCard && <ChatCardView {...botCard} onOpen={props.onOpenBot} />}
      {/* a long list is costly to take down and build again: it waits, hidden, while one searches */}
      <div className={styles.cards} hidden={searching} inert={searching}>
        <Cards cards={drawn} {...cardProps} menu={searching ? null : props.menu} />
        {props.onEnd && !searching && cards.length > 0 && drawn === cards && <EndSentinel key={cards.length} onEnd={props.onEnd} />}
      </div>
      {found && <FoundCards found={found} {...cardProps} />}
      {(loading || loadingMore) && (
        <div className={styles.loading}>
          <LoadingIndicator size={24} />
        </div>
      )}
      {empty && <div className={styles.empty}>{searching ? 'Ничего не найдено' : 'Чатов пока нет'}</div>}
    </motion.div>
  );
});

const Tabs = memo(TabBar) as <P>(props: TabBarProps<P>) => ReturnType<typeof TabBar>;

/** Search, tabs and the cards of the chat list. */
export function ChatsListView<P>({ searchInput, tabs, dialogs, ...body }: ChatsListViewProps<P>) {
  return (
    <div className={styles.wrapper}>
      <div className={styles.search}>
        <Input {...searchInput} prefixIcon="search" placeholder="Поиск" clearIcon aria-label="Поиск чатов" />
      </div>
      <div className={styles.tabs}>
        <Tabs items={tabs} activeItemId={body.activeTabId} />
      </div>
      <ListBody {...body} />
      {dialogs}
    </div>
  );
}
