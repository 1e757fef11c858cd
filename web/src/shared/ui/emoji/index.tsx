import { AnimatePresence, motion } from '@/shared/lib/motion';
import cn from 'classnames';
import { Suspense, lazy, useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { createPortal } from 'react-dom';
import { useThrottle } from '@/shared/hooks/use-throttle';
import { animationVariants } from '../animation';
import Icons from '../icons';
import LoadingIndicator from '../loading-indicator';
import { EmojiItem } from './item';
import { placePicker, type PickerPlacement } from './placement';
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
  const [place, setPlace] = useState<PickerPlacement | null>(null);
  const ref = useRef<HTMLDivElement>(null);
  const button = useRef<HTMLButtonElement>(null);
  const layer = useRef<HTMLDivElement>(null);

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

  // the picker is a layer of its own over the page, placed by its button inside the window
  const measure = useCallback(() => {
    const box = button.current?.getBoundingClientRect();
    if (box) setPlace(placePicker(box, { width: window.innerWidth, height: window.innerHeight }));
  }, []);
  useLayoutEffect(() => {
    if (open) measure();
  }, [open, measure]);

  useEffect(() => {
    if (!open) return;
    const inside = (t: EventTarget | null) =>
      t instanceof Node && (!!ref.current?.contains(t) || !!layer.current?.contains(t));
    const onPress = (e: MouseEvent) => {
      if (!inside(e.target)) setOpen(false);
    };
    // taken before the dialogs below hear it: Escape closes the picker alone
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== 'Escape') return;
      e.stopPropagation();
      setOpen(false);
    };
    // the field can grow with what was picked and the window can change: the picker follows its button
    const observer = new ResizeObserver(measure);
    const row = ref.current?.parentElement;
    if (row) observer.observe(row);
    document.addEventListener('mousedown', onPress);
    window.addEventListener('keydown', onKey, true);
    window.addEventListener('resize', measure);
    return () => {
      observer.disconnect();
      document.removeEventListener('mousedown', onPress);
      window.removeEventListener('keydown', onKey, true);
      window.removeEventListener('resize', measure);
    };
  }, [open, measure]);

  return (
    <div className={styles.wrapper} ref={ref}>
      <button
        ref={button}
        type="button"
        className={cn(styles.button, { [styles.open]: open })}
        title="Эмодзи"
        aria-label="Эмодзи"
        aria-expanded={open}
        aria-haspopup="dialog"
        onMouseDown={(e) => e.preventDefault()}
        onClick={() => setOpen((v) => !v)}
      >
        <Icons variant="emoji" />
      </button>
      {typeof document !== 'undefined' &&
        createPortal(
          <AnimatePresence>
            {open && place && (
              <motion.div
                ref={layer}
                role="dialog"
                aria-label="Эмодзи"
                data-testid="emoji-picker"
                className={styles.picker}
                style={{ top: place.top, left: place.left, width: place.width, height: place.height }}
                {...animationVariants.visibleHidden}
                onMouseMove={() => {
                  moveTarget = onMouseMove;
                  reportMove();
                }}
              >
                <Suspense fallback={<div style={{ width: place.width, height: place.height, display: 'grid', placeItems: 'center' }}><LoadingIndicator /></div>}>
                  <Picker
                    width={place.width}
                    height={place.height}
                    onPick={(emoji) => {
                      clickOnEmoji?.(emoji);
                      requestAnimationFrame(measure);
                    }}
                  />
                </Suspense>
              </motion.div>
            )}
          </AnimatePresence>,
          document.body,
        )}
    </div>
  );
}

Emoji.Item = EmojiItem;

export default Emoji;
