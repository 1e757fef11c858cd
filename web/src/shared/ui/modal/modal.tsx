import { AnimatePresence, motion } from '@/shared/lib/motion';
import cn from 'classnames';
import { useEffect, useRef, type ReactNode, type UIEvent } from 'react';
import { createPortal } from 'react-dom';
import { animationVariants } from '../animation';
import Icons from '../icons';
import type { ScrollPosition, UseReturnedType } from './use-modal';
import styles from './modal.module.css';

export type ModalProps = Partial<Pick<UseReturnedType<any>, 'isOpen' | 'close' | 'setScrollPosition'>> & {
  onClose?: () => void;
  full?: boolean;
  centered?: boolean;
  closeIcon?: boolean;
  /** confirmation dialogs ignore Escape */
  closeOnEscape?: boolean;
  children?: ReactNode;
  className?: string;
  [key: string]: unknown;
};

// The open dialogs, oldest first: Escape belongs to the newest one alone, so a dialog opened over another
// (a confirmation over a profile) never lets the key close what lies underneath.
const openDialogs: object[] = [];

function scrollPositionOf(el: HTMLElement): ScrollPosition {
  const top = Math.max(0, Math.floor(el.scrollTop));
  const bottom = Math.max(0, Math.floor(el.scrollHeight - el.scrollTop - el.clientHeight));
  return { top, bottom, left: 0, right: 0 };
}

function Modal({
  isOpen = false,
  close,
  setScrollPosition,
  onClose,
  full,
  centered = true,
  closeIcon = true,
  closeOnEscape = true,
  children,
  className,
}: ModalProps) {
  const closeRef = useRef(close);
  closeRef.current = close;

  const escapeRef = useRef(closeOnEscape);
  escapeRef.current = closeOnEscape;

  useEffect(() => {
    if (!isOpen) return undefined;
    const me = {};
    openDialogs.push(me);
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== 'Escape' || openDialogs[openDialogs.length - 1] !== me) return;
      // a confirmation on top takes the key and does nothing with it
      if (escapeRef.current) closeRef.current?.();
    };
    window.addEventListener('keydown', onKey);
    return () => {
      window.removeEventListener('keydown', onKey);
      openDialogs.splice(openDialogs.indexOf(me), 1);
    };
  }, [isOpen]);

  // each opening gets a fresh box, so children never carry state over from a box still fading out
  const openings = useRef(0);
  const lastRenderOpen = useRef(false);
  if (isOpen && !lastRenderOpen.current) openings.current += 1;
  lastRenderOpen.current = isOpen;
  const wasOpen = useRef(isOpen);
  const onCloseRef = useRef(onClose);
  onCloseRef.current = onClose;
  useEffect(() => {
    if (wasOpen.current && !isOpen) onCloseRef.current?.();
    wasOpen.current = isOpen;
  }, [isOpen]);

  const root = typeof document !== 'undefined' ? document.getElementById('modal-root') : null;
  if (!root) return null;

  const onScroll = (e: UIEvent<HTMLDivElement>) => setScrollPosition?.(scrollPositionOf(e.currentTarget));

  return createPortal(
    <AnimatePresence>
      {isOpen && (
        <motion.div
          key={openings.current}
          className={cn(styles.mask, { [styles.top]: !centered })}
          {...animationVariants.visibleHidden}
          exit={{ opacity: 0, pointerEvents: 'none' }}
          onClick={(e) => e.stopPropagation()}
        >
          <div
            className={cn(styles.box, { [styles.full]: full }, className)}
            role="dialog"
            aria-modal="true"
            onClick={(e) => e.stopPropagation()}
          >
            {closeIcon && !full && (
              <button className={styles.close} title="Закрыть" aria-label="Закрыть" onClick={() => close?.()}>
                <Icons variant="close" />
              </button>
            )}
            <div className={styles.content} onScroll={onScroll}>
              {children}
            </div>
          </div>
        </motion.div>
      )}
    </AnimatePresence>,
    root,
  );
}

export default Modal;
