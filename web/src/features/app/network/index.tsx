import { AnimatePresence, motion } from '@/shared/lib/motion';
import { animationVariants, Icons } from '@/shared/ui';
import { appService } from '@/entities/app';
import styles from './network.module.css';

export function NetworkView({ offline }: { offline: boolean }) {
  return (
    <AnimatePresence>
      {offline && (
        <motion.div key="offline" className={styles.offline} role="status" aria-label="Нет сети" data-testid="offline-indicator" {...animationVariants.visibleHidden}>
          <Icons.NetworkIndicator size={50} />
        </motion.div>
      )}
    </AnimatePresence>
  );
}

/** The offline sign over every signed-in screen, shown exactly while the web view reports no network. */
export function Network() {
  const { online } = appService.getNetworkState();
  return <NetworkView offline={!online} />;
}
