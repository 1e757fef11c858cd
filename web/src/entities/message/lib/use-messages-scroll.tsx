import { useCallback, useEffect, useMemo, useRef, useSyncExternalStore, type RefObject, type WheelEvent } from 'react';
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

// The list is a reversed column: its scroll offset is 0 at the newest end and negative above it.
const scrolledUpOf = (el: HTMLElement) => Math.max(0, -el.scrollTop);
const scrollableOf = (el: HTMLElement) => Math.max(0, el.scrollHeight - el.clientHeight);

function barStore() {
  let state: BarState = { visible: false, thumbHeight: 0, trackHeight: 0, position: 0 };
  const listeners = new Set<() => void>();
  return {
    get: () => state,
    set(next: Partial<BarState>) {
      const merged = { ...state, ...next };
      if (
        merged.visible === state.visible &&
        merged.thumbHeight === state.thumbHeight &&
        merged.trackHeight === state.trackHeight &&
        merged.position === state.position
      )
        return;
      state = merged;
      listeners.forEach((l) => l());
    },
    subscribe(listener: () => void) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

/**
 * The list's own scrolling: wheel steps of a fixed size and a thin bar that shows while the list moves.
 * The bar keeps its state outside React's tree of the list, so moving it renders the bar alone.
 */
export function useMessagesScroll(rootRef: RefObject<HTMLElement | null>) {
  const store = useMemo(barStore, []);
  const hideTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const captured = useRef(false);

  const showAt = useCallback(
    (el: HTMLElement, scrolledUp: number) => {
      if (el.scrollHeight <= el.clientHeight) return;
      const bar = barOf(el.clientHeight, el.scrollHeight, scrolledUp);
      const moved = bar.position !== store.get().position || !store.get().visible;
      store.set({ visible: true, ...bar });
      if (moved) {
        clearTimeout(hideTimer.current);
        hideTimer.current = setTimeout(() => store.set({ visible: false }), HIDE_AFTER);
      }
    },
    [store],
  );

  const onWheel = useCallback(
    (e: WheelEvent<HTMLElement>) => {
      const el = rootRef.current;
      if (!el || !e.deltaY) return;
      const before = scrolledUpOf(el);
      const step = wheelStep(e.deltaY);
      el.scrollTop = e.deltaY < 0 ? el.scrollTop - step : el.scrollTop + step;
      showAt(el, before);
    },
    [rootRef, showAt],
  );

  useEffect(() => {
    const onMove = (e: MouseEvent) => {
      const el = rootRef.current;
      if (!captured.current || !el) return;
      const share = dragShare(el.clientHeight, e.clientY);
      el.scrollTop = -((share / 100) * scrollableOf(el));
      store.set({ position: share });
      showAt(el, scrolledUpOf(el));
    };
    const release = () => (captured.current = false);
    window.addEventListener('mousemove', onMove);
    window.addEventListener('mouseup', release);
    return () => {
      window.removeEventListener('mousemove', onMove);
      window.removeEventListener('mouseup', release);
      clearTimeout(hideTimer.current);
    };
  }, [rootRef, showAt, store]);

  const Scrollbar = useMemo(
    () =>
      function Scrollbar() {
        const bar = useSyncExternalStore(store.subscribe, store.get);
        const bottom = (bar.position / 100) * bar.trackHeight;
        return (
          <div
            className={styles.bar}
            style={{ opacity: bar.visible ? 1 : 0 }}
            data-testid="messages-scrollbar"
            data-position={bar.position}
            onMouseDown={(e) => {
              e.preventDefault();
              captured.current = true;
            }}
          >
            <div className={styles.thumb} style={{ height: bar.thumbHeight, bottom }} />
          </div>
        );
      },
    [store],
  );

  return { onWheel, Scrollbar };
}
