import { AnimatePresence, motion } from '@/shared/lib/motion';
import cn from 'classnames';
import { Suspense, lazy, useEffect, useRef, useState } from 'react';
import { useThrottle } from '@/shared/hooks/use-throttle';
import { animationVariants } from '../animation';
import Icons from '../icons';
import LoadingIndicator from '../loading-indicator';
import { EmojiItem } from './item';
import styles from './emoji.module.css';

const Picker = lazy(() => import('./picker'));

export type EmojiProps = {
  clickOnEmoji?: (emoji: string) => void;
  openCloseTrigger?: (open: boolean) => void;
  onMouseMove?: () => void;
};

// one limit for the whole page
let moveTarget: (() => void) | undefined;
const [reportMove] = useThrottle(() => moveTarget?.(), 1000);

function Emoji({ clickOnEmoji, openCloseTrigger, onMouseMove }: EmojiProps) {
  const [open, setOpen] = useState(false);
  const ref = useRef<HTMLDivElement>(null);

  const report = useRef(openCloseTrigger);
  report.current = openCloseTrigger;
  const mounted = useRef(false);
  useEffect(() => {
    if (!mounted.current) {
      mounted.current = true;
      return;
    }
    report.current?.(open);
  }, [open]);

  useEffect(() => {
    if (!open) return;
    const onPress = (e: MouseEvent) => {
      if (ref.current && e.target instanceof Node && ref.current.contains(e.target)) return;
      setOpen(false);
    };
    document.addEventListener('mousedown', onPress);
    return () => document.removeEventListener('mousedown', onPress);
  }, [open]);

  return (
    <div className={styles.wrapper} ref={ref}>
      <button
        className={cn(styles.button, { [styles.open]: open })}
        title="Эмодзи" aria-label="Эмодзи"
        aria-expanded={open}
        onMouseDown={(e) => e.preventDefault()}
        onClick={() => setOpen((v) => !v)}
      >
        <Icons variant="emoji" />
      </button>
      <AnimatePresence>
        {open && (
          <motion.div
            className={styles.picker}
            {...animationVariants.visibleHidden}
            onMouseMove={() => {
              moveTarget = onMouseMove;
              reportMove();
            }}
          >
            <Suspense fallback={<div style={{ width: 300, height: 400, display: 'grid', placeItems: 'center' }}><LoadingIndicator /></div>}>
              <Picker onPick={(emoji) => clickOnEmoji?.(emoji)} />
            </Suspense>
          </motion.div>
        )}
      </AnimatePresence>
    </div>
  );
}

Emoji.Item = EmojiItem;

export default Emoji;
