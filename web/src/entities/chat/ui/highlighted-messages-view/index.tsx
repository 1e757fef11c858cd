import { AnimatePresence, motion } from '@/shared/lib/motion';
import Button from '@/shared/ui/button';
import { getEnding } from '@/shared/lib/helpers';
import styles from './highlighted-messages-view.module.css';

export type HighlightedMessagesViewProps = {
  count: number;
  /** offered only while every marked message is the viewer's own */
  canDelete: boolean;
  onForward: () => void;
  onDelete: () => void;
  onCancel: () => void;
};

export const selectedText = (n: number) => `Выбрано ${n} ${getEnding(n, ['сообщение', 'сообщения', 'сообщений'])}`;

/** The bar over the message list while messages are marked. */
export function HighlightedMessagesView({ count, canDelete, onForward, onDelete, onCancel }: HighlightedMessagesViewProps) {
  return (
    <AnimatePresence initial={false}>
      {count > 0 && (
        <motion.div
          className={styles.bar}
          role="toolbar"
          aria-label="Выбранные сообщения"
          initial={{ height: 0, opacity: 0 }}
          animate={{ height: 56, opacity: 1 }}
          exit={{ height: 0, opacity: 0 }}
          transition={{ duration: 0.15 }}
        >
          <div className={styles.side}>
            <Button variant="inherit" width="auto" className={styles.accent} onClick={onForward}>
              Переслать
            </Button>
            {canDelete && (
              <Button variant="inherit" width="auto" className={styles.red} onClick={onDelete}>
                Удалить
              </Button>
            )}
          </div>
          <span className={styles.count}>{selectedText(count)}</span>
          <div className={styles.side}>
            <Button variant="inherit" width="auto" className={styles.accent} onClick={onCancel}>
              Отмена
            </Button>
          </div>
        </motion.div>
      )}
    </AnimatePresence>
  );
}
