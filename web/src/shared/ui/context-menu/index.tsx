import cn from 'classnames';
import type { ReactNode } from 'react';
import Dropdown, { type DropdownProps } from '../dropdown';
import styles from './context-menu.module.css';

export type ContextMenuItem = {
  id: number | string;
  title: string;
  icon?: ReactNode;
  callback: () => void;
  hidden?: boolean;
  isRed?: boolean;
};

export type ContextMenuProps = Omit<DropdownProps, 'content' | 'onMouseLeave'> & {
  items: ContextMenuItem[];
  mouseLeave?: () => void;
};

function ContextMenu({ items, mouseLeave, ...dropdown }: ContextMenuProps) {
  const content = (
    <div className={styles.menu} role="menu" onMouseLeave={mouseLeave}>
      {items
        .filter((item) => !item.hidden)
        .map((item) => (
          <div
            key={item.id}
            role="menuitem"
            className={cn(styles.row, { [styles.red]: item.isRed })}
            onClick={(e) => {
              e.stopPropagation();
              item.callback();
            }}
          >
            {item.icon && <span className={styles.icon}>{item.icon}</span>}
            {item.title}
          </div>
        ))}
    </div>
  );
  return <Dropdown {...dropdown} content={content} />;
}

export default ContextMenu;
