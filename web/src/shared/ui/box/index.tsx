import { AnimatePresence, motion, type HTMLMotionProps } from '@/shared/lib/motion';
import cn from 'classnames';
import type { HTMLAttributes, ReactNode } from 'react';
import { presetProps, type AnimationVariants } from '../animation';
import Button from '../button';
import Icons from '../icons';
import LoadingIndicator from '../loading-indicator';
import styles from './box.module.css';

export type BoxProps = HTMLAttributes<HTMLDivElement> & {
  loading?: boolean;
  error?: ReactNode;
};

function Spinner() {
  return (
    <div className={styles.fill}>
      <LoadingIndicator visible />
    </div>
  );
}

function Box({ loading, error, className, children, ...rest }: BoxProps) {
  return (
    <div className={cn(styles.box, className)} {...rest}>
      {loading ? <Spinner /> : error ? <div className={cn(styles.fill, styles.error)}>{error}</div> : children}
    </div>
  );
}

export type BoxAnimatedProps = HTMLMotionProps<'div'> & {
  visible?: boolean;
  animationVariant?: AnimationVariants;
  presence?: boolean;
  loading?: boolean;
  backBtn?: boolean;
  trigger?: unknown;
  children?: ReactNode;
};

function Animated({
  visible = true,
  animationVariant = 'visibleHidden',
  presence = true,
  loading,
  backBtn,
  trigger,
  initial,
  animate,
  exit,
  transition,
  style,
  className,
  children,
  ...rest
}: BoxAnimatedProps) {
  const motionProps = presetProps(animationVariant, { initial, animate, exit, transition, style } as never);
  const back = backBtn ? (
    <Button.Circle className={styles.backBtn} variant="secondary" aria-label="Назад" onClick={() => window.history.back()}>
      <Icons variant="arrow-left" />
    </Button.Circle>
  ) : null;

  if (!presence) {
    if (!visible) return null;
    return (
      <motion.div className={cn(styles.animated, className)} {...motionProps} {...rest}>
        {back}
        {children}
      </motion.div>
    );
  }
  const key = loading ? '__loading' : `block-${String(trigger ?? '')}`;
  return (
    <AnimatePresence mode="wait">
      {visible && (
        <motion.div key={key} className={cn(styles.animated, className)} {...motionProps} {...rest}>
          {loading ? (
            <Spinner />
          ) : (
            <>
              {back}
              {children}
            </>
          )}
        </motion.div>
      )}
    </AnimatePresence>
  );
}

export type BoxReplaceProps = Omit<HTMLMotionProps<'div'>, 'children'> & {
  items: { item: ReactNode; visible: boolean }[];
  animationVariant?: AnimationVariants;
  loading?: boolean;
};

function Replace({ items, animationVariant = 'visibleHidden', loading, initial, animate, exit, transition, style, ...rest }: BoxReplaceProps) {
  const motionProps = presetProps(animationVariant, { initial, animate, exit, transition, style } as never);
  return (
    <AnimatePresence mode="wait" initial={false}>
      {loading ? (
        <motion.div key="__loading" {...motionProps} {...rest}>
          <Spinner />
        </motion.div>
      ) : (
        items.map(({ item, visible }, index) =>
          visible ? (
            <motion.div key={index} {...motionProps} {...rest}>
              {item}
            </motion.div>
          ) : null,
        )
      )}
    </AnimatePresence>
  );
}

Box.Animated = Animated;
Box.Replace = Replace;

export default Box;
