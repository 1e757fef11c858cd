import { AnimatePresence, motion } from 'framer-motion';
import cn from 'classnames';
import Icons from '@/shared/ui/icons';
import Title from '@/shared/ui/title';
import { animationVariants } from '@/shared/ui/animation';
import { tickOf } from '../../lib/bubble';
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
      <Title variant="H4R" width="auto" color={bg ? 'fixed' : undefined} primary={bg ? undefined : false} data-testid="message-time">
        {date}
      </Title>
      <AnimatePresence initial={false} mode="wait">
        {tick && (
          <motion.span key={tick} className={styles.tick} {...animationVariants.visibleHidden} data-tick={tick} aria-label={LABELS[tick]}>
            <Icons variant={ICONS[tick]} size={18} />
          </motion.span>
        )}
      </AnimatePresence>
    </span>
  );
}
