import cn from 'classnames';
import type { ReactNode } from 'react';
import { Title } from '@/shared/ui';
import styles from './settings.module.css';

export type SettingsRow = {
  id: string;
  title: string;
  subtitle?: string;
  control?: ReactNode;
  onClick?: () => void;
  red?: boolean;
  /** a line above the row */
  separated?: boolean;
};

export function AppSettingsView({ rows, children }: { rows: SettingsRow[]; children?: ReactNode }) {
  return (
    <div className={styles.list} data-testid="app-settings">
      {rows.map((row) => (
        <div key={row.id} style={{ display: 'contents' }}>
          {row.separated && <div className={styles.line} />}
          <div
            className={cn(styles.row, { [styles.clickable]: !!row.onClick })}
            data-row={row.id}
            role={row.onClick ? 'button' : undefined}
            tabIndex={row.onClick ? 0 : undefined}
            onClick={row.onClick}
            onKeyDown={row.onClick ? (e) => (e.key === 'Enter' || e.key === ' ') && e.target === e.currentTarget && row.onClick?.() : undefined}
          >
            <div className={styles.texts}>
              <Title variant="H3M" textWrap color={row.red ? 'red' : undefined}>
                {row.title}
              </Title>
              {row.subtitle && (
                <Title variant="H4M" primary={false} textWrap>
                  {row.subtitle}
                </Title>
              )}
            </div>
            {row.control && (
              <div className={styles.control}>{row.control}</div>
            )}
          </div>
        </div>
      ))}
      {children}
    </div>
  );
}
