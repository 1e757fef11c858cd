import cn from 'classnames';
import type { HTMLAttributes, ReactNode } from 'react';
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

/** The menu's panel, for menus that build their own rows. */
function Panel({ className, ...rest }: HTMLAttributes<HTMLDivElement>) {
  return <div role="menu" {...rest} className={cn(styles.menu, className)} />;
}

export type ContextMenuRowProps = HTMLAttributes<HTMLDivElement> & { icon?: ReactNode; isRed?: boolean };

/** One row of a menu: its icon, then its title. */
function Row({ icon, isRed, className, children, ...rest }: ContextMenuRowProps) {
  return (
    <div role="menuitem" {...rest} className={cn(styles.row, { [styles.red]: isRed }, className)}>
      {icon && <span className={styles.icon}>{icon}</span>}
      {children}
    </div>
  );
}

function ContextMenu({ items, mouseLeave, ...dropdown }: ContextMenuProps) {
  const content = (
    <Panel onMouseLeave={mouseLeave}>
      {items
        .filter((item) => !item.hidden)
        .map((item) => (
          <Row
            key={item.id}
            icon={item.icon}
            isRed={item.isRed}
            onClick={(e) => {
              e.stopPropagation();
              item.callback();
            }}
          >
            {item.title}
          </Row>
        ))}
    </Panel>
  );
  return <Dropdown {...dropdown} content={content} />;
}

ContextMenu.Panel = Panel;
ContextMenu.Row = Row;

export default ContextMenu;
