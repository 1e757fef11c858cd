import cn from 'classnames';
import { Icons, Title } from '@/shared/ui';
import type { Session } from '@/entities/viewer';
import { deviceKind, sessionLines } from '../lib/session';
import styles from './settings.module.css';

export function SessionCard({ session }: { session: Session }) {
  const lines = sessionLines(session);
  return (
    <div className={styles.card} data-session-id={session.id}>
      <div className={cn(styles.deviceIcon, { [styles.current]: session.is_current })}>
        <Icons.Devices variant={deviceKind(session)} size={28} color="#FFFFFF" />
      </div>
      <div className={styles.cardTexts}>
        <Title variant="H3M" textWrap wordBreak>
          {lines.device}
        </Title>
        <Title variant="H4M">{lines.system}</Title>
        <Title variant="H4R" primary={false} textWrap>
          {lines.activity}
        </Title>
      </div>
    </div>
  );
}
