import { AnimatePresence, motion } from '@/shared/lib/motion';
import cn from 'classnames';
import { useEffect, useLayoutEffect, useRef, useState, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { presetProps, type AnimationVariants } from '../animation';
import { placePopup } from './placement';
import styles from './dropdown.module.css';

export type DropdownTrigger = 'contextmenu' | 'click' | 'mousedown' | 'mouseup';

export type DropdownProps = {
  visible: boolean;
  content: ReactNode;
  trigger?: DropdownTrigger;
  onClick?: () => void;
  clickAway?: () => void;
  openCloseTrigger?: (visible: boolean) => void;
  reverseX?: boolean;
  reverseY?: boolean;
  x?: number;
  y?: number;
  destroyed?: boolean;
  /** while set the popup stays closed (a voice message is being recorded) */
  disabled?: boolean;
  animationVariant?: AnimationVariants;
  className?: string;
  onMouseLeave?: () => void;
};

function Dropdown({
  visible: wanted,
  content,
  trigger = 'contextmenu',
  onClick,
  clickAway,
  openCloseTrigger,
  reverseX,
  reverseY,
  x = 0,
  y = 0,
  destroyed,
  disabled,
  animationVariant = 'visibleHidden',
  className,
  onMouseLeave,
}: DropdownProps) {
  const visible = wanted && !disabled;
  const [pointer, setPointer] = useState({ x: 0, y: 0 });
  const [size, setSize] = useState<{ width: number; height: number } | null>(null);
  const [viewport, setViewport] = useState(() => ({ width: window.innerWidth, height: window.innerHeight }));
  const ref = useRef<HTMLDivElement | null>(null);
  const clickAwayRef = useRef(clickAway);
  clickAwayRef.current = clickAway;
  const openCloseRef = useRef(openCloseTrigger);
  openCloseRef.current = openCloseTrigger;

  // the last pointer position of the trigger event; with "mouseup" frozen while shown
  const recording = !(trigger === 'mouseup' && visible);
  useEffect(() => {
    if (!recording) return;
    const record = (e: MouseEvent) => setPointer({ x: e.clientX, y: e.clientY });
    window.addEventListener(trigger, record, true);
    return () => window.removeEventListener(trigger, record, true);
  }, [trigger, recording]);

  useEffect(() => {
    const onPress = (e: MouseEvent) => {
      if (ref.current && e.target instanceof Node && ref.current.contains(e.target)) return;
      clickAwayRef.current?.();
    };
    const onResize = () => {
      setViewport({ width: window.innerWidth, height: window.innerHeight });
      clickAwayRef.current?.();
    };
    window.addEventListener('mousedown', onPress);
    window.addEventListener('resize', onResize);
    return () => {
      window.removeEventListener('mousedown', onPress);
      window.removeEventListener('resize', onResize);
    };
  }, []);

  useEffect(() => {
    openCloseRef.current?.(visible);
  }, [visible]);

  // with `destroyed` every opening starts afresh
  useLayoutEffect(() => {
    if (destroyed && visible) setSize(null);
  }, [destroyed, visible]);

  // measured shortly after it shows, and again whenever its size changes
  useEffect(() => {
    if (!visible || !ref.current) return;
    const el = ref.current;
    const measure = () => {
      const rect = el.getBoundingClientRect();
      if (rect.width || rect.height) setSize({ width: rect.width, height: rect.height });
    };
    const timer = setTimeout(measure, 10);
    const observer = new ResizeObserver(measure);
    observer.observe(el);
    return () => {
      clearTimeout(timer);
      observer.disconnect();
    };
  }, [visible]);

  // a kept popup is hidden from view once its leaving animation is over
  const [gone, setGone] = useState(!visible);
  useLayoutEffect(() => {
    if (visible) setGone(false);
  }, [visible]);

  const anchor = { x: pointer.x + x, y: pointer.y + y };
  const { top, left } = placePopup({ anchor, size, viewport, reverseX, reverseY });
  const motionProps = presetProps(animationVariant);

  const popup = (
    <motion.div
      ref={ref}
      className={cn(styles.popup, { [styles.hidden]: !visible }, className)}
      style={{ ...motionProps.style, top, left, visibility: !destroyed && gone ? 'hidden' : undefined }}
      initial={destroyed || visible ? motionProps.initial : motionProps.exit}
      animate={destroyed || visible ? motionProps.animate : motionProps.exit}
      exit={motionProps.exit}
      transition={motionProps.transition}
      onAnimationComplete={() => {
        if (!visible) setGone(true);
      }}
      onClick={(e) => {
        e.stopPropagation();
        onClick?.();
      }}
      onMouseLeave={onMouseLeave}
      data-visible={visible}
    >
      {content}
    </motion.div>
  );

  return createPortal(destroyed ? <AnimatePresence>{visible && popup}</AnimatePresence> : popup, document.body);
}

export default Dropdown;
