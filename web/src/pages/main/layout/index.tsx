import { Outlet } from 'react-router';
import { Navbar } from '@/features/app';
import styles from './layout.module.css';

/** The frame of every signed-in screen: the navigation column and the routed page beside it. */
export function MainLayout() {
  return (
    <div className={styles.layout}>
      <Navbar />
      <main className={styles.outlet}>
        <Outlet />
      </main>
    </div>
  );
}
