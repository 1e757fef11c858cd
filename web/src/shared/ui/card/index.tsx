import cn from 'classnames';
import { memo, useCallback, useRef, type CSSProperties, type ReactNode } from 'react';
import { useInView } from 'react-intersection-observer';
import Avatar from '../avatar';
import Icons from '../icons';
import Title from '../title';
import styles from './card.module.css';

export type CardSize = 's' | 'm' | 'l';

export type CardProps = {
  img?: string | null;
  name?: string | null;
  title?: string;
  subtitle?: ReactNode;
  size?: CardSize;
  onClick?: () => void;
  companyNames?: string[];
  avatarNetworkStatus?: string | null;
  avatarEmployeeStatuses?: string | null;
  icon?: ReactNode;
  visibleAvatar?: boolean;
  loading?: boolean;
};

const AVATAR_SIZE: Record<CardSize, number> = { s: 36, m: 40, l: 52 };

type ViewProps = Omit<CardProps, 'onClick'> & { clickable: boolean; onClick: () => void };

// Draws again only when the picture, title, subtitle or network status changes.
const CardView = memo(
  function CardView({
    img,
    name,
    title,
    subtitle,
    size = 'm',
    clickable,
    onClick,
    companyNames,
    avatarNetworkStatus,
    avatarEmployeeStatuses,
    icon,
    visibleAvatar = true,
    loading,
  }: ViewProps) {
    const large = size === 'l';
    return (
      <div className={cn(styles.card, { [styles.clickable]: clickable })} onClick={onClick}>
        {icon ? (
          <span className={styles.icon}>{icon}</span>
        ) : (
          visibleAvatar && (
            <Avatar
              img={img}
              name={name ?? title}
              size={AVATAR_SIZE[size] ?? AVATAR_SIZE.m}
              networkStatus={avatarNetworkStatus}
              employeeStatuses={avatarEmployeeStatuses}
              loading={loading}
            />
          )
        )}
        <div className={styles.texts}>
          <div className={styles.titleRow}>
            <Title variant={large ? 'H3S' : 'H4S'} width="auto">
              {title}
            </Title>
            {companyNames?.[0] && <span className={styles.tag}>{companyNames[0]}</span>}
          </div>
          {subtitle !== undefined && subtitle !== null && subtitle !== '' && (
            <Title variant={large ? 'H3M' : 'H4M'} primary={false}>
              {subtitle}
            </Title>
          )}
        </div>
      </div>
    );
  },
  (a, b) =>
    a.img === b.img &&
    a.subtitle === b.subtitle &&
    a.avatarNetworkStatus === b.avatarNetworkStatus &&
    a.title === b.title &&
    a.clickable === b.clickable,
);

function Card({ onClick, ...props }: CardProps) {
  // the view is kept as it was, but a click always reaches the handler of the last render
  const handler = useRef(onClick);
  handler.current = onClick;
  const click = useCallback(() => handler.current?.(), []);
  return <CardView {...props} clickable={!!onClick} onClick={click} />;
}

export type CardListItem = Omit<CardProps, 'title'> & {
  id: number | string;
  title: string;
  disabledSelect?: boolean;
  remove?: (id: number, title: string) => void;
};

/** The part of a `useArray` list that a card list reads and toggles. */
export type CardListSelected = {
  array: { id: number | string }[];
  unshiftOrDelete: (item: { id: number | string }) => void;
};

export type CardListProps = {
  items: CardListItem[];
  selected?: CardListSelected;
  activeItem?: number | string | null;
  visibleLastItem?: (inView: boolean) => void;
  style?: CSSProperties;
};

function LastRowSentinel({ onChange, children }: { onChange?: (inView: boolean) => void; children: ReactNode }) {
  const report = useRef(onChange);
  report.current = onChange;
  const { ref } = useInView({ delay: 200, onChange: (inView) => report.current?.(inView) });
  return <div ref={ref}>{children}</div>;
}

function List({ items, selected, activeItem, visibleLastItem, style }: CardListProps) {
  const ids = new Set(selected?.array.map((i) => i.id));
  return (
    <div className={styles.list}>
      {items.map((item, index) => {
        const { id, disabledSelect, remove, onClick, ...card } = item;
        const selectable = !!selected && !disabledSelect;
        const isSelected = ids.has(id);
        const click =
          onClick || selectable
            ? () => {
                onClick?.();
                if (selectable) selected.unshiftOrDelete(item);
              }
            : undefined;
        const row = (
          <div
            className={cn(styles.row, { [styles.activeRow]: activeItem !== undefined && activeItem !== null && id === activeItem })}
            data-testid="card-row"
            aria-selected={selectable ? isSelected : undefined}
          >
            <div className={styles.inner} style={style}>
              <Card {...card} name={card.title} onClick={click} />
            </div>
            {selectable && (
              <span className={cn(styles.ring, { [styles.ringOn]: isSelected })} onClick={click} aria-hidden="true">
                {isSelected && <Icons variant="check-outlined" size={17} />}
              </span>
            )}
            {remove && (
              <button className={styles.remove} title="Удалить" aria-label="Удалить" onClick={() => remove(Number(id), item.title)}>
                <Icons variant="delete" />
              </button>
            )}
          </div>
        );
        return index === items.length - 1 ? (
          <LastRowSentinel key={id} onChange={visibleLastItem}>
            {row}
          </LastRowSentinel>
        ) : (
          <div key={id}>{row}</div>
        );
      })}
    </div>
  );
}

Card.List = List;

export default Card;
