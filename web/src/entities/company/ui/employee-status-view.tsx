import { EmployeeStatuses, EmployeeStatusTitles } from '../lib/constants';
import type { EmployeeStatus } from '../model/types';
import styles from './company.module.css';

export type EmployeeStatusViewTypes = { status?: EmployeeStatus | null };

/** A dot in the status's colour and the status's own label. */
export function EmployeeStatusView({ status }: EmployeeStatusViewTypes) {
  if (!status || !(status in EmployeeStatuses)) return null;
  return (
    <span className={styles.status} data-status={status}>
      <span className={styles.statusDot} style={{ background: EmployeeStatuses[status] }} />
      <span className={styles.statusLabel}>{EmployeeStatusTitles[status]}</span>
    </span>
  );
}
