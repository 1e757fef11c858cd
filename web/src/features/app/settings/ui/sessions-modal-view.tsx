import { Button, Icons, Title } from '@/shared/ui';
import type { Session } from '@/entities/viewer';
import { SessionCard } from './session-card';
import styles from './settings.module.css';

export type SessionsModalViewProps = {
  current: Session | undefined;
  others: Session[];
  loading?: boolean;
  onEndOthers: () => void;
  onEnd: (session: Session) => void;
};

export function SessionsModalView({ current, others, loading, onEndOthers, onEnd }: SessionsModalViewProps) {
  return (
    <div className={styles.dialog} data-testid="sessions-dialog">
      <Title variant="H2" textAlign="center">
        Устройства
      </Title>
      {current && (
        <div className={styles.section}>
          <Title variant="H4R" color="inactive">
            Это устройство
          </Title>
          <div className={styles.sessionRow}>
            <SessionCard session={current} />
            <button type="button" className={styles.endButton} title="Завершить этот сеанс" aria-label="Завершить этот сеанс" onClick={() => onEnd(current)}>
              <Icons variant="close" />
            </button>
          </div>
        </div>
      )}
      <Button height={40} disabled={!others.length} loading={loading} onClick={onEndOthers}>
        Завершить другие сеансы
      </Button>
      {!!others.length && (
        <div className={styles.section}>
          <Title variant="H4R" color="inactive">
            Активные сеансы
          </Title>
          <div className={styles.sessions}>
            {others.map((s) => (
              <div key={s.id} className={styles.sessionRow} data-testid="other-session">
                <SessionCard session={s} />
                <button type="button" className={styles.endButton} title="Завершить сеанс" aria-label="Завершить сеанс" onClick={() => onEnd(s)}>
                  <Icons variant="close" />
                </button>
              </div>
            ))}
          </div>
        </div>
      )}
    </div>
  );
}
