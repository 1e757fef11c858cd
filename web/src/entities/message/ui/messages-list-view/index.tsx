import { memo, useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type ComponentType, type KeyboardEvent, type ReactElement, type Ref } from 'react';
import { AnimatePresence, motion } from '@/shared/lib/motion';
import { flushSync } from 'react-dom';
import { observe, useInView } from 'react-intersection-observer';
import cn from 'classnames';
import Button from '@/shared/ui/button';
import Counter from '@/shared/ui/counter';
import Icons from '@/shared/ui/icons';
import { animationVariants } from '@/shared/ui/animation';
import type { ChatProxy } from '@/entities/chat';
import { useMessagesScroll } from '../../lib/use-messages-scroll';
import { messageKey } from '../../lib/mock';
import type { MessageProxy } from '../../model/types';
import { MessageView, NarrowListContext, SystemMessage } from '../message-view';
import { runGrouping, type Run } from './grouping';
import { boxWindow, keepsBox, type Box, type BoxWindow } from './windowing';
import { elementAbove, viewAnchor } from './anchor';
import { findableWords } from './findable';
import styles from './messages-list-view.module.css';

/** A line of text, which a page of keyboard scrolling leaves in view of the page before. */
const LINE = 40;

/**
 * How a key scrolls the list (its offset grows towards the newest end): by so many px, to the oldest
 * loaded message ("start") or to the newest ("end"); null for a key that does not scroll.
 */
export function keyScroll(key: string, shift: boolean, viewHeight: number): number | 'start' | 'end' | null {
  const page = Math.max(LINE, viewHeight - LINE);
  switch (key) {
    case 'ArrowUp':
      return -LINE;
    case 'ArrowDown':
      return LINE;
    case 'PageUp':
      return -page;
    case 'PageDown':
      return page;
    case ' ':
      return shift ? -page : page;
    case 'Home':
      return 'start';
    case 'End':
      return 'end';
    default:
      return null;
  }
}

const FOCUSABLE = 'a[href], button:not([disabled]), input:not([disabled]), select, textarea, [tabindex]:not([tabindex="-1"]), audio[controls], video[controls]';

/** The first control in the page's order (so the topmost) that stands in the list's view. */
export function firstControlInView(root: HTMLElement): HTMLElement | null {
  const view = root.getBoundingClientRect();
  for (const el of root.querySelectorAll<HTMLElement>(`[data-chunk] :is(${FOCUSABLE})`)) {
    const r = el.getBoundingClientRect();
    if (r.width > 0 && r.height > 0 && r.top >= view.top && r.bottom <= view.bottom) return el;
  }
  return null;
}

/** Sentinels are observed with at least 200 ms between two reports of one target. */
const SENTINEL = { delay: 200 } as const;

export type MessagesListViewProps = {
  chat: ChatProxy;
  messages: MessageProxy[];
  MessageMenu?: ComponentType<{ message: MessageProxy }>;
  getNextPage: () => void;
  getPrevPage: () => void;
  readMessage: (messageId: number) => void;
  subscribeToChat: (kind: 'sub' | 'unsub') => void;
  chatSubscription: number | null;
  openChatProfileModal: (who: { user?: unknown; employee?: unknown }) => void;
  highlightedMessages: MessageProxy[];
  voiceRecordingInProgress: boolean | null;
  foundMessage: MessageProxy | null;
  deleteFoundMessage: () => void;
  loading: boolean;
  clickMessageReply: (message: MessageProxy) => void;
  dropContainerRef: Ref<HTMLDivElement>;
  goDownList: boolean | null;
  isFileDrag: boolean | null;
  initialOpenChat: boolean | null;
  /** whether a request of the list's entry runs: a state it reads without rendering, or a plain value */
  isFetching: boolean | FetchingState;
  menuMessageId: number | null;
  clearDownloadFile: () => void;
  /** the first positioning is done */
  endInitialOpen: () => void;
  /** the loaded pages hold the chat's newest page */
  atNewest: boolean;
  /** brings the newest page back when an older stretch is shown */
  showNewest: () => void;
  clickRow: (message: MessageProxy) => void;
};

/**
 * Whether a request of the list's entry runs, told as it changes: a page request starting or ending
 * renders nothing of itself (the page it brings does).
 */
export type FetchingState = { get: () => boolean; subscribe: (listener: () => void) => () => void };

/** Whether a request of the list's entry runs; read by the two page sentinels alone, so that it renders nothing else. */
function busyFlag() {
  let value = false;
  const listeners = new Set<() => void>();
  return {
    get: () => value,
    set(next: boolean) {
      if (next === value) return;
      value = next;
      listeners.forEach((l) => l());
    },
    subscribe(listener: () => void) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}
type BusyFlag = ReturnType<typeof busyFlag>;

/**
 * Asks for a page while it is in view; one that stays in view asks again once the running request
 * ends. It holds no state: what it sees and the request's end render nothing.
 */
function Sentinel({ onVisible, kind, busyFlag: flag, order }: { onVisible: () => void; kind: string; busyFlag: BusyFlag; order?: number }) {
  const el = useRef<HTMLDivElement | null>(null);
  const ask = useRef(onVisible);
  ask.current = onVisible;
  useLayoutEffect(() => {
    const node = el.current;
    if (!node) return;
    let inView = false;
    let mounted = true;
    const check = () => {
      if (mounted && inView && !flag.get()) ask.current();
    };
    const unobserve = observe(
      node,
      (seen) => {
        inView = seen;
        check();
      },
      SENTINEL,
    );
    // the page that ended a request is drawn in the same batch (a sentinel it moved is gone by then)
    const unlisten = flag.subscribe(() => {
      if (!flag.get()) queueMicrotask(check);
    });
    return () => {
      mounted = false;
      unobserve();
      unlisten();
    };
  }, [flag]);
  return <div ref={el} className={styles.sentinel} data-sentinel={kind} style={order === undefined ? undefined : { order }} />;
}

/** Below this width (px) the bubbles take the list's narrow form. */
const NARROW = 450;

/** What the last list found: the next chat's list opens in the same window, most likely as wide and as tall. */
let lastNarrow = false;
let lastHeight = 0;
/** px: no message row is lower, so this many rows per px of view fill it at least */
const ROW_MIN = 32;
/** px: what the next list may stand taller than the last one (another header, no player bar) */
const TALLER = 200;

/** How many of its newest messages a list opening at its newest end shows in its first frame, at most. */
function rowsToFill(): number {
  const height = lastHeight || (typeof window === 'undefined' ? 0 : window.innerHeight);
  return Math.ceil((height + TALLER) / ROW_MIN);
}

/**
 * Tells whether the list is narrow from its resize observer's reports, the first of which comes with
 * the first layout: measuring as the list mounts would lay the new list out in the middle of its commit.
 * A change is drawn before the frame is painted.
 */
function narrowWatcher(tell: (narrow: boolean) => void) {
  let ro: ResizeObserver | null = null;
  let told = lastNarrow;
  return (el: HTMLElement | null) => {
    ro?.disconnect();
    ro = null;
    if (!el || typeof ResizeObserver === 'undefined') return;
    ro = new ResizeObserver((entries) => {
      const e = entries[entries.length - 1];
      const width = e.borderBoxSize?.[0]?.inlineSize ?? e.contentRect.width;
      // an element out of the layout (a hidden pane) tells nothing
      if (!width) return;
      lastHeight = e.borderBoxSize?.[0]?.blockSize ?? e.contentRect.height;
      const narrow = width < NARROW;
      lastNarrow = narrow;
      if (narrow === told) return;
      told = narrow;
      flushSync(() => tell(narrow));
    });
    ro.observe(el);
  };
}

/** How long an unread message stays in view before it counts as read. */
const DWELL = 500;

/** Tells the newest unread message of which a row or line is in view (at least half of it, or half the view). */
function unreadWatcher(onSeen: (id: number) => void) {
  let io: IntersectionObserver | null = null;
  const waiting = new Set<Element>();
  // since when each is in view: what flashes past (a fast scroll, the list placing itself) is not read
  const seen = new Map<Element, number>();
  let timer: ReturnType<typeof setTimeout> | undefined;
  const tell = () => {
    clearTimeout(timer);
    const now = performance.now();
    let newest = 0;
    let next = Infinity;
    for (const [el, since] of seen) {
      const id = Number(el.getAttribute('data-unread'));
      if (!el.isConnected || !id) seen.delete(el);
      else if (now - since < DWELL) next = Math.min(next, since + DWELL - now);
      else if (id > newest) newest = id;
    }
    if (newest) onSeen(newest);
    if (next !== Infinity) timer = setTimeout(tell, next + 1);
  };
  const report = (entries: IntersectionObserverEntry[]) => {
    for (const e of entries) {
      const half = e.intersectionRatio >= 0.5 || (!!e.rootBounds && e.intersectionRect.height >= e.rootBounds.height / 2);
      if (!e.isIntersecting || !half) seen.delete(e.target);
      else if (!seen.has(e.target)) seen.set(e.target, performance.now());
    }
    tell();
  };
  return {
    attach(root: HTMLElement | null) {
      io?.disconnect();
      io = null;
      seen.clear();
      if (!root) return;
      io = new IntersectionObserver(report, { root, threshold: [0, 0.25, 0.5, 0.75, 1] });
      waiting.forEach((el) => io!.observe(el));
      waiting.clear();
    },
    watch(el: Element | null) {
      if (!el) return;
      if (io) io.observe(el);
      else waiting.add(el);
      return () => {
        waiting.delete(el);
        seen.delete(el);
        io?.unobserve(el);
      };
    },
    tell,
    stop: () => io?.disconnect(),
  };
}

function FirstUnreadLine({ text, onVisible, found, unread }: { text: string; onVisible: () => void; found: boolean; unread: number | undefined }) {
  const { ref } = useInView({ ...SENTINEL, onChange: (inView) => inView && onVisible() });
  return (
    <div ref={ref} className={styles.line} data-line="" data-first-unread-marker="" data-found-marker={found ? '' : undefined} data-unread={unread}>
      <SystemMessage text={text} />
    </div>
  );
}

/** What every row is handed alike: one object, so that each row's props stay small. */
type RowShared = {
  chat: ChatProxy;
  busyFlag: BusyFlag;
  menuMessageId: number | null;
  voiceRecordingInProgress: boolean | null;
  MessageMenu?: ComponentType<{ message: MessageProxy }>;
  getNextPage: () => void;
  getPrevPage: () => void;
  readFirstUnread: () => void;
  /** an unread row or line tells the list when it is in view */
  watchUnread: (el: HTMLDivElement | null) => (() => void) | void;
  clickMessageReply: (message: MessageProxy) => void;
  openChatProfileModal: (who: { user?: unknown; employee?: unknown }) => void;
  clearDownloadFile: () => void;
};

type ItemProps = {
  row: RowShared;
  /** the same proxy as long as the message and its neighbours are unchanged */
  message: MessageProxy;
  newerSentinel: boolean;
  olderSentinel: boolean;
  found: boolean;
  active: boolean;
  selecting: boolean;
};

/**
 * One message with its separator lines above it and, at its place, a page sentinel. Its props are
 * compared one by one (what every row is handed alike is one object that changes only with what it
 * holds): a plain memo is one fiber per row, not two.
 */
const MessageItem = memo(
  function MessageItem(p: ItemProps) {
    const { message, row: r } = p;
    const lines = message.systemMessages;
    // the list reads the pointer's way over rows and lines: an unread one names its message
    const unread = message.is_read ? undefined : message.id;
    const isRow = message.type !== 'system';
    // in reading order: the older page's sentinel, the lines from the topmost down, the row, the newer page's sentinel
    const topLine = lines.length - 1;
    return (
      <>
        {p.olderSentinel && <Sentinel kind="older" busyFlag={r.busyFlag} onVisible={r.getNextPage} />}
        {/* an empty list would still make a fiber of its own in every row */}
        {lines.length > 0 &&
          lines.map((_, k) => {
            const i = topLine - k;
            const text = lines[i];
            const top = i === topLine;
            if (top && message.isFirstUnread)
              return <FirstUnreadLine key={`u${message.id}`} text={text} found={p.found} onVisible={r.readFirstUnread} unread={unread} />;
            return (
              <div
                key={i}
                ref={unread ? r.watchUnread : undefined}
                className={styles.line}
                data-line=""
                data-found-marker={top && p.found ? '' : undefined}
                data-unread={unread}
              >
                <SystemMessage text={text} />
              </div>
            );
          })}
        {isRow && (
          <div
            className={cn(styles.row, { [styles.mine]: message.isMy, [styles.selecting]: p.selecting })}
            data-message-id={message.id}
            ref={unread ? r.watchUnread : undefined}
            data-found-marker={p.found && !lines.length ? '' : undefined}
            data-unread={unread}
          >
            <MessageView
              chat={r.chat}
              message={message}
              MessageMenu={r.MessageMenu}
              openChatProfileModal={r.openChatProfileModal}
              voiceRecordingInProgress={r.voiceRecordingInProgress}
              clickMessageReply={r.clickMessageReply}
              menuMessageId={r.menuMessageId}
              clearDownloadFile={r.clearDownloadFile}
              active={p.active}
            />
          </div>
        )}
        {p.newerSentinel && <Sentinel kind="newer" busyFlag={r.busyFlag} onVisible={r.getPrevPage} />}
      </>
    );
  },
);

type Shared = { row: RowShared; foundId: number | null; highlightedMessages: MessageProxy[]; win: BoxWindow };

/** What the rows read of a chat: its id, kind and members. */
export function sameForRows(a: ChatProxy, b: ChatProxy): boolean {
  if (a === b) return true;
  if (a.id !== b.id || a.is_group !== b.is_group || a.is_personal !== b.is_personal) return false;
  const same = (x: unknown, y: unknown) => x === y || JSON.stringify(x ?? null) === JSON.stringify(y ?? null);
  return same(a.members, b.members) && same(a.employee_members, b.employee_members);
}

const CHUNK = 30;
/** The list's column lays out by order from the bottom: the bottom anchor (0), the newer end's sentinel (1), the boxes from the newest, the older end's sentinel. */
const ORDER_RUNS = 2;
const ORDER_TOP = 1_000_000_000;

type DrawnRun = { newerAt: number; olderAt: number; order: number; shared: Shared; el: ReactElement };
/** a row's height as a box of rows not yet drawn assumes it */
const ROW_ESTIMATE = 64;
/** rows drawn again per frame */
const STEP = 10;
type Shown = 'all' | number;
/** more boxes than this joining in one go (a jump fetched every loaded page again) start empty, bar the newest */
const BULK = 3;

/**
 * A run of up to 30 rows in a box of its own: it renders again only when one of its messages or the
 * list's marks change, and a page added to the list moves the boxes, not every row inside them. Far
 * from the view the box holds no rows, only its height.
 */
const Chunk = memo(
  function Chunk({ items, atOnce, newerAt, olderAt, shared, bulk, opening, order }: { items: MessageProxy[]; atOnce: boolean; newerAt: number; olderAt: number; shared: Shared; bulk: boolean; opening: boolean; order: number }) {
    const { foundId, highlightedMessages, row, win } = shared;
    // the page's find landed in it while it was emptied
    const [findHeld, setFindHeld] = useState(false);
    const marked = findHeld || keepsBox(items, { foundId, menuMessageId: row.menuMessageId, sentinel: false });
    const kept = marked || newerAt >= 0 || olderAt >= 0;
    // all rows, none, or the first so many being drawn again from the side that faces the view; a chat
    // opening at its newest end draws the newest boxes that can stand in view, and the older ones in the
    // idle time after
    const [shown, setShown] = useState<Shown>(() => (atOnce || !(opening ? !marked : bulk && !kept) ? 'all' : 0));
    // an older box of an opening chat holding a page sentinel fills in steps like any other; a mark
    // landing on a box not fully drawn draws it in this very render
    const stepping = useRef(shown !== 'all' && opening);
    if (shown === 'all') stepping.current = false;
    if ((stepping.current ? marked : kept) && shown !== 'all') setShown('all');
    const size = useRef(items.length);
    size.current = items.length;
    const [box] = useState<Box>(() => ({
      el: null,
      drawn: shown !== 0,
      kept,
      height: shown === 0 ? items.length * (ROW_ESTIMATE + 4) : 0,
      gap: 0,
      below: false,
      fromBelow: false,
      set: (drawn, atOnce) => setShown((n) => (!drawn ? 0 : atOnce ? 'all' : n === 'all' ? n : n + STEP >= size.current ? 'all' : n + STEP)),
    }));
    const boxRef = useRef<HTMLDivElement | null>(null);
    useLayoutEffect(() => {
      box.el = boxRef.current;
      win.add(box);
      return () => win.remove(box);
    }, [box, win]);
    // a box below the view that comes back at another height (the list was resized meanwhile) would
    // move what is in view: the engine's scroll anchoring holds it, as it does for new messages
    useLayoutEffect(() => {
      box.drawn = shown !== 0;
      // a few rows at a time, so that drawing a box never holds a frame up
      if (typeof shown === 'number' && shown > 0) win.more(box);
    }, [box, win, shown]);
    const wasKept = useRef(kept);
    useLayoutEffect(() => {
      box.kept = kept;
      if (wasKept.current && !kept) win.recheck(box);
      wasKept.current = kept;
    }, [box, win, kept]);
    // an emptied box keeps its messages' words for the page's find, undrawn and taking no room: one text
    // of one hidden element, the fewest nodes. A match draws the box at once, in the event; the engine
    // then finds the words again in its rows and scrolls them into view itself
    const findable = useCallback(
      (el: HTMLDivElement | null) => {
        if (!el) return;
        // a value of the attribute that React does not pass on
        el.setAttribute('hidden', 'until-found');
        el.addEventListener('beforematch', () => win.found(box, setFindHeld));
      },
      [box, win],
    );
    if (shown === 0) {
      // top down, each message's pieces on lines of their own
      const words: string[] = [];
      for (let i = items.length - 1; i >= 0; i--) words.push(...findableWords(items[i], row.chat));
      return (
        <div ref={boxRef} className={styles.chunk} style={{ height: `${box.height}px`, order }} data-chunk="" data-empty="">
          <div ref={findable} className={styles.findable} data-findable="">
            {words.join('\n')}
          </div>
        </div>
      );
    }
    // until all are drawn the box keeps the height it stood at, and nothing moves; the rows drawn stand
    // at their own places, the oldest at its top when it is below the view
    const partial = shown !== 'all';
    // `items` run newest first, the page oldest first: drawn from the end of the range back to its start
    const from = partial && box.fromBelow ? Math.max(0, items.length - shown) : 0;
    const to = partial && !box.fromBelow ? Math.min(items.length, shown) : items.length;
    const selected = new Set(highlightedMessages.map((m) => m.id));
    const drawn: ReactElement[] = [];
    for (let i = to - 1; i >= from; i--) {
      const message = items[i];
      const id = message.id;
      drawn.push(
        <MessageItem
          // the placeholder's key, kept when it takes the server's id: the row is not mounted again
          key={messageKey(message)}
          row={row}
          message={message}
          newerSentinel={i === newerAt}
          olderSentinel={i === olderAt}
          found={id === foundId}
          active={id === foundId || selected.has(id)}
          selecting={selected.size > 0}
        />,
      );
    }
    return (
      <div ref={boxRef} className={styles.chunk} data-chunk="" style={partial ? { height: `${box.height}px`, justifyContent: box.fromBelow ? undefined : 'flex-end', order } : { order }}>
        {drawn}
      </div>
    );
  },
  // `atOnce`, `bulk` and `opening` are read at mount alone
  (a, b) =>
    a.order === b.order &&
    a.newerAt === b.newerAt &&
    a.olderAt === b.olderAt &&
    a.shared === b.shared &&
    (a.items === b.items || (a.items.length === b.items.length && a.items.every((m, i) => m === b.items[i]))),
);

/** The "down" button with the chat's unread counter, while the newest end is out of view. */
const DownButton = memo(function DownButton({ shown, count, onClick }: { shown: boolean; count: number | undefined; onClick: () => void }) {
  return (
    <div className={styles.downBox}>
      <AnimatePresence>
        {shown && (
          <motion.div className={styles.down} {...animationVariants.visibleHidden}>
            <Counter>{count}</Counter>
            <Button.Circle radius={34} variant="secondary" className={styles.downButton} onClick={onClick} aria-label="Вниз" data-testid="messages-down">
              <Icons variant="arrow-drop-down" />
            </Button.Circle>
          </motion.div>
        )}
      </AnimatePresence>
    </div>
  );
});

export function MessagesListView(props: MessagesListViewProps) {
  const { chat, messages, foundMessage, initialOpenChat, highlightedMessages } = props;
  const rootRef = useRef<HTMLDivElement | null>(null);
  const bottomRef = useRef<HTMLDivElement | null>(null);
  // where the list placed itself holds until the user scrolls; without a hold a resize keeps the middle message
  const anchor = useMemo(viewAnchor, []);
  const { onWheel, Scrollbar } = useMessagesScroll(rootRef, anchor.release);
  const [narrow, setNarrow] = useState(() => lastNarrow);
  const narrowWatch = useMemo(() => narrowWatcher(setNarrow), []);
  const { ref: bottomSentinel, inView: bottomInView } = useInView(SENTINEL);

  // the newest values for callbacks that outlive a render
  const latest = useRef(props);
  latest.current = props;

  // the pointer and the first-unread line tell each message once: a line that goes out of view and
  // back (its box skipped while out of sight, a pointer crossing a row and its separators) says nothing new
  const told = useRef(new Set<number>());
  const readOnce = useRef((id: number) => {
    if (told.current.has(id)) return;
    told.current.add(id);
    latest.current.readMessage(id);
  }).current;
  const readFirstUnread = useRef(() => {
    const first = latest.current.messages.find((m) => m.isFirstUnread);
    if (first) readOnce(first.id);
  }).current;
  // every unread message in view is read, the newest of them telling the server of the older ones too;
  // not before the list has placed itself, nor while the window is hidden
  const unread = useMemo(
    () =>
      unreadWatcher((id) => {
        if (latest.current.initialOpenChat !== false || document.visibilityState === 'hidden') return;
        readOnce(id);
      }),
    [readOnce],
  );
  useEffect(() => {
    if (initialOpenChat === false) unread.tell();
  }, [initialOpenChat, unread]);
  useEffect(() => {
    const back = () => document.visibilityState === 'visible' && unread.tell();
    document.addEventListener('visibilitychange', back);
    return () => document.removeEventListener('visibilitychange', back);
  }, [unread]);

  const busy = useMemo(busyFlag, []);
  const win = useMemo(() => boxWindow(busy.get), [busy]);
  useEffect(() => () => win.stop(), [win]);

  // stable ref callbacks: a new one on each render would detach and observe the bottom sentinel again
  const dropRef = props.dropContainerRef;
  // whether the list has scrolled since it was made
  const scrolled = useRef(false);
  const setRoot = useCallback(
    (el: HTMLDivElement | null) => {
      rootRef.current = el;
      win.attach(el);
      anchor.attach(el);
      unread.attach(el);
      narrowWatch(el);
      scrolled.current = false;
      el?.addEventListener('scroll', () => (scrolled.current = true), { passive: true, once: true });
      if (typeof dropRef === 'function') dropRef(el);
      else if (dropRef) (dropRef as { current: HTMLDivElement | null }).current = el;
    },
    [dropRef, win, anchor, unread, narrowWatch],
  );
  const setBottom = useCallback(
    (el: HTMLDivElement | null) => {
      bottomRef.current = el;
      bottomSentinel(el);
    },
    [bottomSentinel],
  );

  // the reversed column's offset 0 is its newest end, below the list's own padding too
  const toBottom = () => {
    const root = rootRef.current;
    if (root) root.scrollTop = 0;
  };
  const bottomShown = () => {
    const root = rootRef.current?.getBoundingClientRect();
    const end = bottomRef.current?.getBoundingClientRect();
    return !!root && !!end && end.bottom >= root.top && end.top <= root.bottom;
  };
  const wantsBottom = useRef(false);
  const goDown = () => {
    anchor.release();
    if (latest.current.atNewest) return toBottom();
    wantsBottom.current = true;
    latest.current.showNewest();
  };
  // it reads refs alone: one function serves every render, and the button renders only with its own props
  const goDownOnce = useRef(goDown).current;

  // positioning: the found message first, then the place at which the chat opens
  const placed = useRef(false);
  const foundTimer = useRef<{ id: number; timer: ReturnType<typeof setTimeout> } | null>(null);
  // before paint: the list is never drawn at another place first
  useLayoutEffect(() => {
    const root = rootRef.current;
    if (!root || props.loading) return;
    if (wantsBottom.current && props.atNewest) {
      wantsBottom.current = false;
      toBottom();
    }
    const found = foundMessage ? root.querySelector<HTMLElement>('[data-found-marker]') : null;
    if (found && foundMessage) {
      if (foundTimer.current?.id !== foundMessage.id) {
        if (foundTimer.current) clearTimeout(foundTimer.current.timer);
        foundTimer.current = { id: foundMessage.id, timer: setTimeout(() => latest.current.deleteFoundMessage(), 1000) };
        found.scrollIntoView({ block: 'center', inline: 'nearest' });
        anchor.hold(found, 'middle', 0);
      }
      return;
    }
    // the opening ends with this positioning, whenever the parent renders that end
    if (!initialOpenChat) placed.current = false;
    else if (!placed.current) {
      placed.current = true;
      // an empty chat has nothing to place, and its list starts listening all the same
      const line = chat.pending_messages_count ? root.querySelector<HTMLElement>('[data-first-unread-marker]') : null;
      if (line) {
        line.scrollIntoView({ block: 'end', inline: 'nearest' });
        // the message above the line holds the place it has with the line at the view's bottom (the
        // newer page may be needed below to get there): the line itself moves on as messages are read
        const above = elementAbove(line);
        anchor.hold(above ?? line, 'bottom', above ? above.getBoundingClientRect().bottom - line.getBoundingClientRect().bottom : 0);
      } else if (scrolled.current) {
        // one not scrolled since it was made stands there already: the write would lay the new list out
        // in the middle of its commit
        root.scrollTop = 0;
      }
      props.endInitialOpen();
    }
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [messages, props.chatSubscription, initialOpenChat, props.loading]);
  useEffect(() => () => clearTimeout(foundTimer.current?.timer), []);

  // the chat stays subscribed while its newest end is in view
  useEffect(() => {
    if (initialOpenChat !== false) return;
    const { subscribeToChat, readMessage, messages: list } = latest.current;
    // right after the first positioning the observer may still tell where the list stood before it
    // (its newest end, at first): what the list shows now decides, so opening sends no "sub" then "unsub"
    if (bottomInView && bottomShown()) {
      subscribeToChat('sub');
      // one's own messages tell the server nothing of what she has read
      const newest = list.find((m) => !m.isMy && !m.isMock && m.type !== 'system');
      if (newest?.is_read) readMessage(newest.id);
    } else {
      subscribeToChat('unsub');
    }
  }, [bottomInView, chat.pending_messages_count, initialOpenChat]);

  useEffect(() => {
    if (props.goDownList) goDown();
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [props.goDownList]);


  // the list's mark of a running request is set on its element, not rendered
  const fetching = props.isFetching;
  useLayoutEffect(() => {
    const apply = (now: boolean) => {
      busy.set(now);
      rootRef.current?.toggleAttribute('data-fetching', now);
      if (!now) win.resume();
    };
    if (typeof fetching === 'boolean') return apply(fetching);
    apply(fetching.get());
    return fetching.subscribe(() => apply(fetching.get()));
  }, [busy, win, fetching]);

  // one listener for every row: hovering an unread row or its lines tells it, a click selects while selecting
  const hover = useRef((e: { target: EventTarget }) => {
    const el = (e.target as Element).closest?.('[data-unread]');
    if (el && rootRef.current?.contains(el)) readOnce(Number(el.getAttribute('data-unread')));
  }).current;
  const click = useRef((e: { target: EventTarget }) => {
    const { messages: list, clickRow } = latest.current;
    const el = (e.target as Element).closest?.('[data-message-id]');
    if (!el || !rootRef.current?.contains(el)) return;
    const id = Number(el.getAttribute('data-message-id'));
    const message = list.find((m) => m.id === id);
    if (message) clickRow(message);
  }).current;

  // the rows change with the messages and the marks on them, not with the list's other state
  // the rows' callbacks never change: a parent handing new ones leaves every row as it is
  const { getNextPage, getPrevPage, clickMessageReply, openChatProfileModal, clearDownloadFile } = useRef({
    getNextPage: () => latest.current.getNextPage(),
    getPrevPage: () => latest.current.getPrevPage(),
    clickMessageReply: (m: MessageProxy) => latest.current.clickMessageReply(m),
    openChatProfileModal: (who: { user?: unknown; employee?: unknown }) => latest.current.openChatProfileModal(who),
    clearDownloadFile: () => latest.current.clearDownloadFile(),
  }).current;
  const { menuMessageId, voiceRecordingInProgress, MessageMenu } = props;
  const foundId = foundMessage?.id ?? null;
  // the rows read the chat's kind and members alone: a chat record new for any other reason (its last
  // message, its counts, with each message that arrives) leaves every row as it is
  const rowChat = useRef(chat);
  if (!sameForRows(rowChat.current, chat)) rowChat.current = chat;
  const chatForRows = rowChat.current;
  const row = useMemo<RowShared>(
    () => ({ chat: chatForRows, busyFlag: busy, menuMessageId, voiceRecordingInProgress, MessageMenu, getNextPage, getPrevPage, readFirstUnread, watchUnread: unread.watch, clickMessageReply, openChatProfileModal, clearDownloadFile }),
    // eslint-disable-next-line react-hooks/exhaustive-deps -- the callbacks above never change
    [chatForRows, busy, menuMessageId, voiceRecordingInProgress, MessageMenu, unread],
  );
  const shared = useMemo<Shared>(() => ({ row, foundId, highlightedMessages, win }), [row, foundId, highlightedMessages, win]);
  // each message stays in the run it first joined, so no row ever moves to another box and remounts;
  // a run whose messages and sentinels are unchanged hands React the element it had, which it skips at once
  const runsOf = useMemo(() => runGrouping<MessageProxy>(CHUNK, messageKey), []);
  // what the first render drew covers the view by the rows' least height; one that stands taller is
  // drawn at the frame's own layout, before its paint, rather than by laying the list out in the commit
  const fillView = useRef(false);
  useLayoutEffect(() => {
    if (!fillView.current) return;
    fillView.current = false;
    const frame = requestAnimationFrame(() => win.fill());
    return () => cancelAnimationFrame(frame);
  });
  const drawnRuns = useMemo(() => new WeakMap<Run<MessageProxy>, DrawnRun>(), []);
  const knownKeys = useMemo(() => new Set<string>(), []);
  const chunks = useMemo(() => {
    const newerAt = Math.min(10, messages.length - 1);
    const olderAt = Math.max(0, messages.length - 10);
    let start = 0;
    const runs = runsOf(messages);
    let joining = 0;
    for (const run of runs) if (!knownKeys.has(run.key)) joining += 1;
    const bulk = joining > BULK;
    // the first messages of a chat that opens at its newest end: only what can stand in view is drawn
    // before the first paint, the newest boxes up to as many rows as the view holds at most
    const opening = knownKeys.size === 0 && foundId === null && !messages.some((m) => m.isFirstUnread);
    const fill = opening ? rowsToFill() : 0;
    if (opening && runs.length > 1) fillView.current = true;
    const out = runs.map((run, at) => {
      const { key, items } = run;
      knownKeys.add(key);
      const local = (at: number) => (at >= start && at < start + items.length ? at - start : -1);
      const newer = local(newerAt);
      const older = local(olderAt);
      let drawn = drawnRuns.get(run);
      // counted from the newest end, which stays put: a page of older messages leaves every other box's order as it was
      const order = ORDER_RUNS + at;
      if (!drawn || drawn.newerAt !== newer || drawn.olderAt !== older || drawn.order !== order || drawn.shared !== shared) {
        drawn = {
          newerAt: newer,
          olderAt: older,
          order,
          shared,
          el: <Chunk key={key} items={items} atOnce={start === 0 || start < fill} newerAt={newer} olderAt={older} shared={shared} bulk={bulk} opening={opening} order={order} />,
        };
        drawnRuns.set(run, drawn);
      }
      start += items.length;
      return drawn.el;
    });
    // the runs go newest first; the page holds them in reading order
    return out.reverse();
  }, [messages, shared, runsOf, drawnRuns, knownKeys]);

  const ends = !initialOpenChat && !props.loading && messages.length > 0;

  // the keyboard scrolls the list once it has the focus (a click in it, or Tab)
  const onKeyDown = useRef((e: KeyboardEvent<HTMLDivElement>) => {
    const root = rootRef.current;
    const target = e.target as HTMLElement;
    if (!root || e.altKey || e.ctrlKey || e.metaKey || target.closest('input, textarea, select, [contenteditable=""], [contenteditable="true"]')) return;
    // from the list itself Tab goes on to the topmost control in view, not to the oldest one loaded far above
    if (e.key === 'Tab' && !e.shiftKey && target === root) {
      const first = firstControlInView(root);
      if (first) {
        e.preventDefault();
        first.focus();
      }
      return;
    }
    // Space on a control in a bubble presses it
    if (e.key === ' ' && target !== root) return;
    const move = keyScroll(e.key, e.shiftKey, root.clientHeight);
    if (move === null) return;
    e.preventDefault();
    anchor.release();
    if (move === 'end') return goDownOnce();
    // the top of what is loaded: its sentinel asks for the page before, as scrolling there does
    root.scrollTop = move === 'start' ? -root.scrollHeight : root.scrollTop + move;
  }).current;

  return (
    <div className={styles.frame}>
      <div
        ref={setRoot}
        className={cn(styles.list, { [styles.drag]: props.isFileDrag })}
        onWheel={onWheel}
        onKeyDown={onKeyDown}
        onTouchStart={anchor.release}
        tabIndex={0}
        role="log"
        aria-label="Сообщения"
        onMouseOver={hover}
        onClick={click}
        data-testid="messages-list"
        data-loaded={messages.length}
      >
        {/* The page holds everything in reading order, top down; the column lays it out bottom up by
            each element's order (0 at the bottom), so it stands at its newest end, grows upwards, and
            a page of older messages moves no box that was there. */}
        {/* once the list stands, its ends ask too: where the ten messages past a page sentinel are taller
            than the view, scrolling to the end never reaches that sentinel */}
        {ends && <Sentinel kind="older-end" busyFlag={busy} onVisible={getNextPage} order={ORDER_TOP} />}
        <NarrowListContext.Provider value={narrow}>{chunks}</NarrowListContext.Provider>
        {ends && <Sentinel kind="newer-end" busyFlag={busy} onVisible={getPrevPage} order={1} />}
        <div ref={setBottom} className={styles.bottom} data-testid="messages-bottom" />
        <Scrollbar />
        <DownButton shown={!bottomInView && !props.loading} count={chat.pending_messages_count} onClick={goDownOnce} />
      </div>
    </div>
  );
}
