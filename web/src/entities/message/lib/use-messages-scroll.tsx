import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, type RefObject, type WheelEvent } from 'react';
import styles from './use-messages-scroll.module.css';

/** How far one wheel event moves the list: a mouse notch 60 px, a touchpad's small deltas four times their size. */
export function wheelStep(deltaY: number): number {
  const size = Math.abs(deltaY);
  return size >= 100 ? 60 : 4 * size;
}

export type BarState = { visible: boolean; thumbHeight: number; trackHeight: number; position: number };

/** The bar for a view: thumb height and track from the view's share of the content, position in percent from the bottom. */
export function barOf(viewHeight: number, contentHeight: number, scrolledUp: number): Omit<BarState, 'visible'> {
  const share = Math.ceil((viewHeight * 100) / contentHeight);
  const thumbHeight = (share * viewHeight) / 100;
  const scrollable = contentHeight - viewHeight;
  return {
    thumbHeight,
    trackHeight: viewHeight - thumbHeight,
    position: scrollable > 0 ? Math.floor((scrolledUp * 100) / scrollable) : 0,
  };
}

/** The share of the list's height at which a pointer dragging the bar stands, from the bottom, in percent. */
export function dragShare(listHeight: number, clientY: number): number {
  const height = Math.ceil(listHeight - clientY) + 68;
  const share = Math.ceil(((height * 100) / listHeight) * 100) / 100;
  return share > 99.5 ? 100 : Math.max(0, share);
}

const HIDE_AFTER = 2000;
/** How long after the last wheel event the rows take the pointer again. */
const WHEEL_SETTLE = 150;

// The list is a reversed column: its scroll offset is 0 at the newest end and negative above it.
const scrolledUpOf = (el: HTMLElement) => Math.max(0, -el.scrollTop);
const scrollableOf = (el: HTMLElement) => Math.max(0, el.scrollHeight - el.clientHeight);

/**
 * The bar's state, written straight to its two elements: it changes with nearly every wheel event,
 * and a render per event would be garbage and script in the frames of a scroll.
 */
function barStore() {
  let bar: HTMLElement | null = null;
  let thumb: HTMLElement | null = null;
  let visible = false;
  let thumbHeight = 0;
  let trackHeight = 0;
  let position = 0;
  let hideTimer: ReturnType<typeof setTimeout> | undefined;
  const hide = () => {
    visible = false;
    if (bar) bar.style.opacity = '0';
  };
  const draw = () => {
    if (!bar || !thumb) return;
    bar.style.opacity = visible ? '1' : '0';
    bar.dataset.position = String(position);
    thumb.style.height = `${thumbHeight}px`;
    thumb.style.bottom = `${(position / 100) * trackHeight}px`;
  };
  return {
    attach(barEl: HTMLElement | null, thumbEl: HTMLElement | null) {
      bar = barEl;
      thumb = thumbEl;
      draw();
    },
    /** Shows the bar at a position; the hiding restarts only when the thumb moved or was hidden. */
    show(nextThumb: number, nextTrack: number, nextPosition: number) {
      const moved = nextPosition !== position || !visible;
      if (!moved && nextThumb === thumbHeight && nextTrack === trackHeight) return;
      visible = true;
      thumbHeight = nextThumb;
      trackHeight = nextTrack;
      position = nextPosition;
      draw();
      if (moved) {
        clearTimeout(hideTimer);
        hideTimer = setTimeout(hide, HIDE_AFTER);
      }
    },
    stop: () => clearTimeout(hideTimer),
  };
}

/**
 * While the wheel turns under a pointer at rest, a clear cover over the rows takes the pointer: each
 * step moves another row under it, and the engine's hover update with its four pointer events was
 * half of what a step allocated. Any move of the pointer lifts it at once, and so does the wheel's rest;
 * then the row under the pointer is entered.
 */
function wheelCover() {
  let cover: HTMLElement | null = null;
  let shown = false;
  let last = 0;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const lift = () => {
    if (!shown) return;
    shown = false;
    clearTimeout(timer);
    // the box under the pointer goes: the engine enters the row beneath it
    if (cover) cover.style.display = '';
  };
  const settle = () => {
    const left = last + WHEEL_SETTLE - performance.now();
    if (left > 0) timer = setTimeout(settle, left);
    else lift();
  };
  // A press on the cover (a click right after a wheel step, a touchpad still sending steps) is meant
  // for the row under it: the cover goes, and the press and the click or menu it makes reach that row.
  let pressed: Element | null = null;
  const retarget = (e: MouseEvent) => {
    const to = pressed;
    // only what the engine aimed at the cover, or at a box around both the cover and the row
    if (!to || !to.isConnected || !(e.target instanceof Node) || e.target === to || !(e.target === cover || e.target.contains(to))) return;
    if (e.type === 'click' || e.type === 'auxclick') pressed = null;
    e.stopImmediatePropagation();
    e.preventDefault();
    to.dispatchEvent(new MouseEvent(e.type, e));
  };
  const press = (e: MouseEvent) => {
    lift();
    const under = document.elementFromPoint(e.clientX, e.clientY);
    if (!under || under === cover) return;
    pressed = under;
    e.stopImmediatePropagation();
    e.preventDefault();
    under.dispatchEvent(new MouseEvent('mousedown', e));
    // the list takes the focus as a press on it would give it
    under.closest<HTMLElement>('[tabindex]')?.focus({ preventScroll: true });
    window.addEventListener('click', retarget, true);
    window.addEventListener('auxclick', retarget, true);
    window.addEventListener('contextmenu', retarget, true);
    setTimeout(() => {
      pressed = null;
      window.removeEventListener('click', retarget, true);
      window.removeEventListener('auxclick', retarget, true);
      window.removeEventListener('contextmenu', retarget, true);
    }, 1000);
  };
  return {
    attach(el: HTMLElement | null) {
      lift();
      cover?.removeEventListener('mousedown', press);
      cover = el;
      cover?.addEventListener('mousedown', press);
    },
    turn() {
      last = performance.now();
      if (shown || !cover) return;
      shown = true;
      cover.style.display = 'block';
      timer = setTimeout(settle, WHEEL_SETTLE);
    },
    lift,
  };
}

/**
 * Whether an element between `target` and the list scrolls by itself the way the wheel turns (a long
 * list inside a menu): the engine moves that one, and the list leaves the wheel to it.
 */
export function innerScrolls(target: EventTarget | null, list: Element, deltaY: number): boolean {
  for (let el = target instanceof Element ? target : null; el && el !== list; el = el.parentElement) {
    // most elements hold no more than they show: their style is never looked at
    if (el.scrollHeight <= el.clientHeight) continue;
    const { overflowY } = getComputedStyle(el);
    if (overflowY !== 'auto' && overflowY !== 'scroll') continue;
    if (deltaY < 0 ? el.scrollTop > 0 : el.scrollTop + el.clientHeight < el.scrollHeight - 1) return true;
  }
  return false;
}

/** The list's own scrolling: wheel steps of a fixed size and a thin bar that shows while the list moves. */
export function useMessagesScroll(rootRef: RefObject<HTMLElement | null>, onUserScroll?: () => void) {
  const userScroll = useRef(onUserScroll);
  userScroll.current = onUserScroll;
  const store = useMemo(barStore, []);
  const cover = useMemo(wheelCover, []);
  const captured = useRef(false);

  const showAt = useCallback(
    (viewHeight: number, contentHeight: number, scrolledUp: number, position?: number) => {
      if (contentHeight <= viewHeight) return;
      const bar = barOf(viewHeight, contentHeight, scrolledUp);
      store.show(bar.thumbHeight, bar.trackHeight, position ?? bar.position);
    },
    [store],
  );

  const onWheel = useCallback(
    (e: WheelEvent<HTMLElement>) => {
      const el = rootRef.current;
      if (!el || !e.deltaY) return;
      userScroll.current?.();
      // every read before the write, so the step forces no second layout
      const top = el.scrollTop;
      const viewHeight = el.clientHeight;
      const contentHeight = el.scrollHeight;
      const step = wheelStep(e.deltaY);
      el.scrollTop = e.deltaY < 0 ? top - step : top + step;
      showAt(viewHeight, contentHeight, Math.max(0, -top));
      // a held button may be extending a selection over the rows: they keep the pointer
      if (e.buttons === 0 && contentHeight > viewHeight) cover.turn();
    },
    [rootRef, showAt, cover],
  );

  // The list is a scroller the engine may move (its find in page does), so the wheel's own scroll is
  // held back: the list moves by its steps alone. React's wheel listeners are passive, this one is not.
  useEffect(() => {
    const el = rootRef.current;
    if (!el) return;
    const hold = (e: globalThis.WheelEvent) => {
      // Ctrl with the wheel zooms the page
      if (e.deltaY && !e.ctrlKey && !innerScrolls(e.target, el, e.deltaY)) e.preventDefault();
    };
    el.addEventListener('wheel', hold, { passive: false });
    return () => el.removeEventListener('wheel', hold);
  }, [rootRef]);

  useEffect(() => {
    const onMove = (e: MouseEvent) => {
      cover.lift();
      const el = rootRef.current;
      if (!captured.current || !el) return;
      const share = dragShare(el.clientHeight, e.clientY);
      el.scrollTop = -((share / 100) * scrollableOf(el));
      // the pointer's share places the thumb, not the offset the engine rounded it to
      showAt(el.clientHeight, el.scrollHeight, scrolledUpOf(el), share);
    };
    const release = () => (captured.current = false);
    window.addEventListener('mousemove', onMove);
    window.addEventListener('mouseup', release);
    return () => {
      window.removeEventListener('mousemove', onMove);
      window.removeEventListener('mouseup', release);
      store.stop();
      cover.lift();
    };
  }, [rootRef, showAt, store, cover]);

  const Scrollbar = useMemo(
    () =>
      function Scrollbar() {
        const barRef = useRef<HTMLDivElement>(null);
        const thumbRef = useRef<HTMLDivElement>(null);
        const coverRef = useRef<HTMLDivElement>(null);
        useLayoutEffect(() => {
          store.attach(barRef.current, thumbRef.current);
          cover.attach(coverRef.current);
          return () => {
            store.attach(null, null);
            cover.attach(null);
          };
        }, []);
        return (
          <>
            <div ref={coverRef} className={styles.cover} />
            <div
              ref={barRef}
              className={styles.bar}
              data-testid="messages-scrollbar"
              onMouseDown={(e) => {
                e.preventDefault();
                captured.current = true;
                userScroll.current?.();
              }}
            >
              <div ref={thumbRef} className={styles.thumb} />
            </div>
          </>
        );
      },
    [store, cover],
  );

  return { onWheel, Scrollbar };
}
