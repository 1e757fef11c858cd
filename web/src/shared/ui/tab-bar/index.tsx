import { motion } from '@/shared/lib/motion';
import cn from 'classnames';
import { useEffect, useId, useRef, useState, type CSSProperties, type KeyboardEvent, type RefObject } from 'react';
import Button from '../button';
import Icons from '../icons';
import type { BaseIconsVariants } from '../icons/base-icons';
import styles from './tab-bar.module.css';

export type TabBarItem<P = unknown> = {
  id: number;
  title?: string;
  icon?: BaseIconsVariants;
  callback?: () => void;
  hidden?: boolean;
  payload?: P;
};

export type TabBarProps<P = unknown> = {
  items: TabBarItem<P>[];
  activeItemId?: number;
  variant?: 'icons';
  clickTab?: (tab: TabBarItem<P>) => void;
};

/** Scroll offset that keeps the active pill in view. */
export function tabScrollLeft(pill: { offsetLeft: number; offsetWidth: number }, isLast: boolean, tabCount: number) {
  return pill.offsetLeft - pill.offsetWidth + (isLast ? 9 * tabCount : 0);
}

/** Which ends of a scrolling row have more tabs beyond them. */
export function cutEdges(el: { scrollLeft: number; scrollWidth: number; clientWidth: number }) {
  return { start: el.scrollLeft > 1, end: el.scrollLeft + el.clientWidth < el.scrollWidth - 1 };
}

const DRAG_SLOP = 5;

/**
 * A row of tabs wider than its box: the wheel and a drag scroll it sideways, the arrow keys move between
 * tabs, and each end that cuts a tab off fades out (`data-cut`), so a person sees that more follows.
 */
function useStrip(ref: RefObject<HTMLDivElement | null>, count: number) {
  const [cut, setCut] = useState({ start: false, end: false });
  useEffect(() => {
    const el = ref.current;
    if (!el) return undefined;
    const measure = () =>
      setCut((was) => {
        const now = cutEdges(el);
        return now.start === was.start && now.end === was.end ? was : now;
      });
    measure();
    const wheel = (e: WheelEvent) => {
      if (el.scrollWidth <= el.clientWidth || Math.abs(e.deltaX) > Math.abs(e.deltaY)) return;
      const edges = cutEdges(el);
      // at an end the wheel goes on to scroll what is around the row
      if (e.deltaY > 0 ? !edges.end : !edges.start) return;
      e.preventDefault();
      el.scrollLeft += e.deltaY;
    };
    let drag: { x: number; left: number; moved: boolean } | null = null;
    const down = (e: PointerEvent) => {
      if (e.button === 0) drag = { x: e.clientX, left: el.scrollLeft, moved: false };
    };
    const move = (e: PointerEvent) => {
      if (!drag || !(e.buttons & 1)) return;
      const dx = e.clientX - drag.x;
      if (!drag.moved && Math.abs(dx) < DRAG_SLOP) return;
      drag.moved = true;
      el.style.scrollBehavior = 'auto';
      el.scrollLeft = drag.left - dx;
    };
    const up = () => {
      el.style.scrollBehavior = '';
      // the release after a drag is no press of the tab under it
      if (drag?.moved) window.addEventListener('click', swallow, { capture: true, once: true });
      setTimeout(() => window.removeEventListener('click', swallow, { capture: true }), 0);
      drag = null;
    };
    const swallow = (e: MouseEvent) => {
      e.stopPropagation();
      e.preventDefault();
    };
    const observer = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(measure);
    observer?.observe(el);
    el.addEventListener('scroll', measure, { passive: true });
    el.addEventListener('wheel', wheel, { passive: false });
    el.addEventListener('pointerdown', down);
    window.addEventListener('pointermove', move);
    window.addEventListener('pointerup', up);
    return () => {
      observer?.disconnect();
      el.removeEventListener('scroll', measure);
      el.removeEventListener('wheel', wheel);
      el.removeEventListener('pointerdown', down);
      window.removeEventListener('pointermove', move);
      window.removeEventListener('pointerup', up);
    };
  }, [ref, count]);

  const onKeyDown = (e: KeyboardEvent<HTMLDivElement>) => {
    const all = [...e.currentTarget.querySelectorAll<HTMLElement>('[role="tab"]')];
    const at = all.indexOf(document.activeElement as HTMLElement);
    if (at < 0) return;
    const to = { ArrowLeft: at - 1, ArrowRight: at + 1, Home: 0, End: all.length - 1 }[e.key];
    if (to === undefined || !all[to]) return;
    e.preventDefault();
    all[to].focus();
    all[to].scrollIntoView?.({ block: 'nearest', inline: 'nearest' });
  };

  const dataCut = [cut.start && 'start', cut.end && 'end'].filter(Boolean).join(' ') || undefined;
  return { 'data-cut': dataCut, onKeyDown };
}

function TabBar<P>({ items, activeItemId, variant, clickTab }: TabBarProps<P>) {
  const barRef = useRef<HTMLDivElement>(null);
  const tabs = items.filter((t) => !t.hidden);
  const strip = useStrip(barRef, tabs.length);

  useEffect(() => {
    const bar = barRef.current;
    const index = tabs.findIndex((t) => t.id === activeItemId);
    const pill = bar?.children[index] as HTMLElement | undefined;
    if (!bar || !pill) return;
    bar.scrollLeft = tabScrollLeft(pill, index === tabs.length - 1, tabs.length);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [activeItemId]);

  const click = (tab: TabBarItem<P>) => {
    tab.callback?.();
    clickTab?.(tab);
  };

  return (
    <div ref={barRef} className={cn(styles.bar, { [styles.icons]: variant === 'icons' })} role="tablist" {...strip}>
      {tabs.map((tab) =>
        variant === 'icons' ? (
          <Button.Circle
            key={tab.id}
            variant="secondary"
            active={tab.id === activeItemId}
            role="tab"
            aria-selected={tab.id === activeItemId}
            aria-label={tab.title}
            onClick={() => click(tab)}
          >
            {tab.icon && <Icons variant={tab.icon} />}
          </Button.Circle>
        ) : (
          <Button
            key={tab.id}
            chips
            variant={tab.id === activeItemId ? 'primary' : 'secondary'}
            role="tab"
            aria-selected={tab.id === activeItemId}
            onClick={() => click(tab)}
          >
            {tab.title}
          </Button>
        ),
      )}
    </div>
  );
}

export type TabBarWithLineProps<P = unknown> = {
  items: TabBarItem<P>[];
  activeItemId?: number;
  wrapperStyle?: CSSProperties;
  visibleBorder?: boolean;
};

function WithLine<P>({ items, activeItemId, wrapperStyle, visibleBorder = true }: TabBarWithLineProps<P>) {
  const tabs = items.filter((t) => !t.hidden);
  // read only when created: the bar keeps its own active tab
  const [active, setActive] = useState(() => (tabs.some((t) => t.id === activeItemId) ? activeItemId : tabs[0]?.id));
  const lineId = useId();
  const rowRef = useRef<HTMLDivElement>(null);
  const strip = useStrip(rowRef, tabs.length);
  return (
    <div ref={rowRef} className={cn(styles.withLine, { [styles.border]: visibleBorder })} style={wrapperStyle} role="tablist" {...strip}>
      {tabs.map((tab) => (
        <button
          key={tab.id}
          role="tab"
          aria-selected={tab.id === active}
          className={cn(styles.lineTab, { [styles.lineActive]: tab.id === active })}
          onClick={() => {
            setActive(tab.id);
            tab.callback?.();
          }}
        >
          {tab.title}
          {tab.id === active && <motion.span layoutId={lineId} className={styles.line} transition={{ type: 'tween', duration: 0.25 }} />}
        </button>
      ))}
    </div>
  );
}

TabBar.WithLine = WithLine;

export default TabBar;
