import type { ReactNode } from 'react';
import { Box } from '@/shared/ui';
import styles from './filling.module.css';

/** One step of the filling: its title and secondary line, then its fields. */
export function StepFrame({ title, subtitle, children }: { title: string; subtitle?: string; children: ReactNode }) {
  return (
    <Box.Animated className={styles.step} trigger={title}>
      <div>
        <h2 className={styles.title}>{title}</h2>
        {subtitle && <p className={styles.subtitle}>{subtitle}</p>}
      </div>
      {children}
    </Box.Animated>
  );
}
