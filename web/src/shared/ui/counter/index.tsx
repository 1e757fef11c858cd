import { motion } from '@/shared/lib/motion';
import cn from 'classnames';
import { useRef } from 'react';
import styles from './counter.module.css';

export type CounterProps = {
  children?: number;
  height?: number;
  maxVisibleNumber?: number;
  zeroVisible?: boolean;
  variant?: 'primary' | 'negative';
};

/** The text a badge shows for a count, or null when it shows nothing. */
export function counterText(count: number, maxVisibleNumber = 500, zeroVisible = false): string | null {
  if (!count && !zeroVisible) return null;
  return count > maxVisibleNumber ? `${maxVisibleNumber}+` : String(count || 0);
}

function Counter({ children = 0, height = 16, maxVisibleNumber = 500, zeroVisible = false, variant = 'primary' }: CounterProps) {
  const previous = useRef<number | undefined>(undefined);
  const prev = previous.current;
  const text = counterText(children, maxVisibleNumber, zeroVisible);
  // slide only between two numbers below the cap, after a known non-zero count
  const slide = prev !== undefined && prev !== 0 && prev !== children && children < maxVisibleNumber;
  const from = slide ? (children > prev! ? -200 : 200) : 0;
  previous.current = children;

  if (text === null) return null;
  const fontSize = height - 8;
  return (
    <motion.span
      className={cn(styles.counter, { [styles.negative]: variant === 'negative' })}
      style={{ height, fontSize, lineHeight: `${height}px` }}
      initial={false}
      animate={{ width: Math.max(10, text.length * fontSize) }}
      transition={{ type: 'tween', duration: 0.2 }}
      data-testid="counter"
    >
      {/* the old number leaves at once: no exit to wait for, so no presence tracking, whose
          pop-out writes a style rule that makes the browser re-check the whole page */}
      <motion.span
        key={text}
        className={styles.number}
        initial={{ y: from }}
        animate={{ y: 0 }}
        transition={{ type: 'tween', duration: slide ? 0.25 : 0 }}
      >
        {text}
      </motion.span>
    </motion.span>
  );
}

export default Counter;
