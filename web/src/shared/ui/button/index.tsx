import { motion } from '@/shared/lib/motion';
import cn from 'classnames';
import type { ButtonHTMLAttributes, CSSProperties, ReactNode } from 'react';
import LoadingIndicator from '../loading-indicator';
import styles from './button.module.css';

export type ButtonVariants = 'primary' | 'secondary' | 'shadow' | 'inherit';

export type ButtonProps = ButtonHTMLAttributes<HTMLButtonElement> & {
  variant?: ButtonVariants;
  size?: 's' | 'm';
  width?: CSSProperties['width'];
  height?: CSSProperties['height'];
  chips?: boolean;
  active?: boolean;
  direction?: 'horizontal' | 'vertical';
  prefixIcon?: ReactNode;
  loading?: boolean;
  animateTrigger?: unknown;
};

function Button({
  variant = 'primary',
  size = 's',
  width,
  height,
  chips,
  active,
  direction = 'horizontal',
  prefixIcon,
  loading,
  disabled,
  animateTrigger,
  className,
  style,
  children,
  type = 'button',
  ...rest
}: ButtonProps) {
  const content = (
    <>
      {prefixIcon}
      {children}
    </>
  );
  return (
    <button
      type={type}
      disabled={disabled}
      aria-busy={loading || undefined}
      className={cn(
        styles.button,
        styles[variant],
        {
          [styles.m]: size === 'm',
          [styles.chips]: chips,
          [styles.active]: active,
          [styles.vertical]: direction === 'vertical',
          [styles.disabled]: loading || disabled,
        },
        className,
      )}
      style={{ width: width ?? (chips ? undefined : '100%'), height, ...style }}
      // a button named for the screen reader (an icon alone) shows that name as its tooltip
      title={rest['aria-label']}
      {...rest}
    >
      {animateTrigger !== undefined ? (
        <motion.span key={String(animateTrigger)} className={styles.content} initial={{ opacity: 0 }} animate={{ opacity: 1 }}>
          {content}
        </motion.span>
      ) : (
        <span className={styles.content}>{content}</span>
      )}
      <LoadingIndicator.Glare visible={!!loading} />
    </button>
  );
}

export type ButtonCircleProps = ButtonHTMLAttributes<HTMLButtonElement> & {
  variant?: 'primary' | 'secondary' | 'inherit';
  /** Width and height in pixels. */
  radius?: number;
  /** Older name of `radius`. */
  size?: number;
  active?: boolean;
  loading?: boolean;
  disabled?: boolean;
};

/** A round button holding an icon; a glare sweeps over it while loading. */
function Circle({
  variant = 'primary',
  radius,
  size,
  active,
  loading,
  disabled,
  className,
  style,
  children,
  type = 'button',
  ...rest
}: ButtonCircleProps) {
  const side = radius ?? size ?? 44;
  return (
    <button
      type={type}
      disabled={disabled}
      aria-busy={loading || undefined}
      className={cn(
        styles.circle,
        styles[`circle-${variant}`],
        { [styles.active]: active, [styles.deaf]: loading || disabled },
        className,
      )}
      style={{ width: side, height: side, ...style }}
      // an icon says nothing to the pointer: its name is the tooltip too
      title={rest['aria-label']}
      {...rest}
    >
      {children}
      <LoadingIndicator.Glare visible={!!loading} />
    </button>
  );
}

Button.Circle = Circle;

export default Button;
