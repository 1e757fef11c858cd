import { motion } from '@/shared/lib/motion';
import cn from 'classnames';
import { Suspense } from 'react';
import { Outlet, useLocation, useNavigate } from 'react-router';
import { useSize } from '@/shared/hooks';
import { Icons, LoadingIndicator, type IconsTypes } from '@/shared/ui';
import styles from './profile.module.css';

type Tab = { title: string; icon: IconsTypes.BaseIconsVariants; to: string; activeOn: string[] };

const tabs: Tab[] = [
  { title: 'Личная информация', icon: 'personal-acc', to: '/profile', activeOn: ['profile', 'info_settings'] },
  { title: 'Настройки', icon: 'settings', to: '/profile/app_settings', activeOn: ['app_settings'] },
  { title: 'Политика конфиденциальности', icon: 'privacy-policy', to: '/profile/policy', activeOn: ['policy'] },
];

const TITLES_FROM = 738;

export default function ProfilePage() {
  const navigate = useNavigate();
  const { pathname } = useLocation();
  const last = pathname.split('/').filter(Boolean).pop() ?? '';
  const { width } = useSize();
  const withTitles = width >= TITLES_FROM;

  return (
    <motion.div className={styles.page} initial={{ opacity: 0 }} animate={{ opacity: 1 }} transition={{ duration: 0.1 }}>
      <div className={styles.tabs} role="tablist">
        {tabs.map((tab) => {
          const active = tab.activeOn.includes(last);
          return (
            <button
              key={tab.to}
              role="tab"
              aria-selected={active}
              aria-label={tab.title}
              title={tab.title}
              className={cn(styles.tab, { [styles.active]: active })}
              onClick={() => navigate(tab.to)}
            >
              <Icons variant={tab.icon} />
              {withTitles && <span>{tab.title}</span>}
            </button>
          );
        })}
      </div>
      <div className={styles.outlet}>
        <Suspense fallback={<LoadingIndicator visible />}>
          <Outlet />
        </Suspense>
      </div>
    </motion.div>
  );
}
