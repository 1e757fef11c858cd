import { AnimatePresence, motion } from '@/shared/lib/motion';
import cn from 'classnames';
import Icons from '../icons';
import { animationVariants } from '../animation';
import styles from './loading-indicator.module.css';

export type LoadingIndicatorProps = {
  visible?: boolean;
  size?: number;
  primary?: boolean;
};

function Spinner({ size, primary }: { size: number; primary: boolean }) {
  return (
    <svg className={cn(styles.spinner, { [styles.secondary]: !primary })} width={size} height={size} viewBox="0 0 50 50" role="progressbar">
      <circle className={styles.circle} cx="25" cy="25" r="20" fill="none" strokeWidth="5" />
    </svg>
  );
}

function LoadingIndicator({ visible = true, size = 30, primary = true }: LoadingIndicatorProps) {
  return (
    <AnimatePresence>
      {visible && (
        <motion.span className={styles.wrapper} style={{ width: size, height: size }} {...animationVariants.visibleHidden}>
          <Spinner size={size} primary={primary} />
        </motion.span>
      )}
    </AnimatePresence>
  );
}

function Glare({ visible = true }: { visible?: boolean }) {
  if (!visible) return null;
  return (
    <span className={styles.glareHost} aria-hidden="true">
      <span className={styles.glare} />
    </span>
  );
}

function Downloaded({ visible = true, size = 30, primary = true }: LoadingIndicatorProps) {
  return (
    <AnimatePresence>
      {visible && (
        <motion.span className={styles.wrapper} style={{ width: size, height: size }} {...animationVariants.visibleHidden}>
          <Spinner size={size} primary={primary} />
          <span className={styles.center}>
            <Icons variant="save" size={Math.round(size * 0.5)} />
          </span>
        </motion.span>
      )}
    </AnimatePresence>
  );
}

LoadingIndicator.Glare = Glare;
LoadingIndicator.Downloaded = Downloaded;

export default LoadingIndicator;
