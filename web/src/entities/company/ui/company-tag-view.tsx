import styles from './company.module.css';

export type CompanyTagViewTypes = { name?: string | null };

export function CompanyTagView({ name }: CompanyTagViewTypes) {
  if (!name) return null;
  return <span className={styles.tag}>{name}</span>;
}
