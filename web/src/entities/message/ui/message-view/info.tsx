import { useEffect, useState } from 'react';
import cn from 'classnames';
import Icons from '@/shared/ui/icons';
import Title from '@/shared/ui/title';
import { tickOf, type TickState } from '../../lib/bubble';
import styles from './message-view.module.css';

export type InfoProps = {
  sending?: boolean;
  sendingError?: boolean;
  isMy: boolean;
  is_edited?: boolean;
  date: string;
  /** someone has read the message */
  checked: boolean;
  /** laid over a picture or a video */
  bg?: boolean;
};

const ICONS = { sending: 'clock', error: 'error', read: 'double-check', sent: 'check' } as const;
const LABELS = { sending: 'Отправляется', error: 'Не отправлено', read: 'Прочитано', sent: 'Отправлено' } as const;

/** How long the old icon fades out before the new one fades in. */
const FADE_MS = 200;

/**
 * The delivery icon: shown at once when the bubble appears, and when it changes the old one fades
 * out before the new one fades in. Plain CSS and one timer: a page of bubbles starts no animation
 * machinery of its own.
 */
function Tick({ tick }: { tick: TickState | null }) {
  const [shown, setShown] = useState<{ tick: TickState | null; fresh: boolean }>({ tick, fresh: false });
  const leaving = shown.tick !== tick;
  useEffect(() => {
    if (!leaving) return undefined;
    if (!shown.tick) {
      setShown({ tick, fresh: true });
      return undefined;
    }
    const timer = setTimeout(() => setShown({ tick, fresh: true }), FADE_MS);
    return () => clearTimeout(timer);
  }, [leaving, tick, shown.tick]);
  if (!shown.tick) return null;
  return (
    <span
      key={shown.tick}
      className={cn(styles.tick, leaving ? styles.tickOut : shown.fresh && styles.tickIn)}
      data-tick={shown.tick}
      aria-label={LABELS[shown.tick]}
    >
      <Icons variant={ICONS[shown.tick]} size={18} />
    </span>
  );
}

/** The time, the edit mark and the delivery icon at the bottom right of a bubble. */
export function Info({ sending, sendingError, isMy, is_edited, date, checked, bg }: InfoProps) {
  const tick = tickOf({ sending, sendingError, isMy, users_have_read: checked ? [1] : [] });
  return (
    <span className={cn(styles.info, { [styles.infoBg]: bg })} data-testid="message-info">
      {is_edited && (
        <Title variant="Body14" width="auto" color={bg ? 'fixed' : undefined} primary={bg ? undefined : false}>
          Изменено
        </Title>
      )}
      <Title className={styles.time} variant="H4R" cssOnly color={bg ? 'fixed' : undefined} primary={bg ? undefined : false} data-testid="message-time">
        {date}
      </Title>
      <Tick tick={tick} />
    </span>
  );
}
