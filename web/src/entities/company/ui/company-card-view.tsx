import cn from 'classnames';
import type { CSSProperties } from 'react';
import { Avatar, Card, Icons, Title } from '@/shared/ui';
import type { EmployeeStatus } from '../model/types';
import { EmployeeStatusView } from './employee-status-view';
import styles from './company.module.css';

export type CompanyCardViewTypes = {
  title?: string | null;
  subtitle?: string | null;
  status?: EmployeeStatus | null;
  position?: string | null;
  avatar?: string | null;
  mini?: boolean;
  visibleArrow?: boolean;
  cardClick?: () => void;
  width?: CSSProperties['width'];
  style?: CSSProperties;
};

/** A company as a person's profile shows it: full, or as one compact row. */
export function CompanyCardView({ title, subtitle, status, position, avatar, mini, visibleArrow = true, cardClick, width, style }: CompanyCardViewTypes) {
  if (mini) {
    return (
      <div className={cn(styles.mini, { [styles.clickable]: !!cardClick })} style={{ width, ...style }} onClick={cardClick} data-testid="company-card">
        <Avatar img={avatar} name={title ?? ''} size={32} />
        <span className={styles.miniTitle}>{title}</span>
        <span className={styles.miniDot} />
        <span className={styles.miniSubtitle}>{subtitle}</span>
        <span className={styles.miniArrow}>
          <Icons variant="arrow-drop-right" size={14} />
        </span>
      </div>
    );
  }
  return (
    <div
      className={cn(styles.card, { [styles.clickable]: !!cardClick })}
      style={{ width, ...style }}
      onClick={cardClick}
      data-testid="company-card"
    >
      {visibleArrow && (
        <span className={styles.arrow}>
          <Icons variant="arrow-drop-right" />
        </span>
      )}
      <Card img={avatar} title={title ?? ''} subtitle={subtitle ?? ''} />
      <div className={styles.position}>
        <Title variant="H4M">{position || 'Нет данных'}</Title>
        <EmployeeStatusView status={status} />
      </div>
    </div>
  );
}
