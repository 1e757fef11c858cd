import { motion } from '@/shared/lib/motion';
import cn from 'classnames';
import { useEffect, useId, useRef, useState, type CSSProperties } from 'react';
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

function TabBar<P>({ items, activeItemId, variant, clickTab }: TabBarProps<P>) {
  const barRef = useRef<HTMLDivElement>(null);
  const tabs = items.filter((t) => !t.hidden);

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
    <div ref={barRef} className={cn(styles.bar, { [styles.icons]: variant === 'icons' })} role="tablist">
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
  return (
    <div className={cn(styles.withLine, { [styles.border]: visibleBorder })} style={wrapperStyle} role="tablist">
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
