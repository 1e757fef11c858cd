import { Avatar, Icons, Title } from '@/shared/ui';
import { employeeStatusColors } from '../lib/company';
import styles from './binding.module.css';

export type CompanyCardViewProps = {
  title: string;
  subtitle?: string;
  position?: string | null;
  status?: string | null;
  avatar?: string | null;
  mini?: boolean;
  cardClick?: () => void;
};

/** A company of the viewer's profile: the full card, or a one-line row when there are several. */
export function CompanyCardView({ title, subtitle, position, status, avatar, mini, cardClick }: CompanyCardViewProps) {
  if (mini) {
    return (
      <button className={styles.mini} onClick={cardClick} data-testid="company-card">
        <Avatar img={avatar} name={title} size={32} />
        <span className={styles.miniTitle}>{title}</span>
        <span className={styles.miniDot} />
        <span className={styles.miniSubtitle}>{subtitle}</span>
        <Icons variant="arrow-drop-right" size={14} />
      </button>
    );
  }
  return (
    <button className={styles.card} onClick={cardClick} data-testid="company-card">
      <span className={styles.cardArrow}>
        <Icons variant="arrow-drop-right" />
      </span>
      <div className={styles.companyRow}>
        <Avatar img={avatar} name={title} size={46} />
        <div>
          <Title variant="H4S">{title}</Title>
          {subtitle && (
            <Title variant="H4M" primary={false}>
              {subtitle}
            </Title>
          )}
        </div>
      </div>
      <Title variant="H4M" className={styles.cardPosition}>
        {position || 'Нет данных'}
      </Title>
      {status && (
        <span className={styles.status}>
          <span className={styles.statusDot} style={{ background: employeeStatusColors[status] ?? 'transparent' }} />
        </span>
      )}
    </button>
  );
}
