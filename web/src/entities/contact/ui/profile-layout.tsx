import type { ReactNode } from 'react';
import { Avatar, Button, Icons, LoadingIndicator, Title } from '@/shared/ui';
import type { BaseIconsVariants } from '@/shared/ui/icons/base-icons';
import { useWidthMediaQuery } from '@/shared/lib/theme';
import styles from './contacts.module.css';

export type ProfileAction = {
  icon: BaseIconsVariants;
  label: string;
  onClick?: () => void;
  pressed?: boolean;
  disabled?: boolean;
};

/** The layout both person profiles share: avatar, action buttons, name, status line, details. */
export function ProfileLayout({
  avatar,
  name,
  statusLine,
  actions,
  menu,
  loading,
  children,
  below,
}: {
  avatar?: string | null;
  name: string;
  statusLine?: string | null;
  actions: ProfileAction[];
  menu?: ReactNode;
  loading?: boolean;
  children?: ReactNode;
  below?: ReactNode;
}) {
  const narrow = useWidthMediaQuery().to('sm') && window.innerWidth <= 564;
  const size = narrow ? 84 : 185;
  return (
    <div className={styles.profile} data-testid="profile">
      <div className={styles.profileCard}>
        {loading ? (
          <LoadingIndicator visible />
        ) : (
          <>
            <div className={styles.profileTop}>
              <div className={styles.avatarFrame}>
                <Avatar img={avatar} name={name} size={size} />
              </div>
              <div className={styles.actions}>
                {actions.map((a) => (
                  <Button
                    key={a.label}
                    variant="shadow"
                    className={styles.action}
                    height={44}
                    aria-label={a.label}
                    aria-pressed={a.pressed}
                    disabled={a.disabled}
                    onClick={a.onClick}
                  >
                    <Icons variant={a.icon} />
                  </Button>
                ))}
                {menu}
              </div>
            </div>
            <div style={{ marginTop: narrow ? 0 : 8 }}>
              <Title variant="H2" textWrap role="heading" aria-level={2}>
                {name}
              </Title>
              {statusLine && (
                <Title variant="H4M" primary={false} data-testid="status-line">
                  {statusLine}
                </Title>
              )}
            </div>
            {children}
          </>
        )}
      </div>
      {!loading && below}
    </div>
  );
}

export function ProfileMissing({ text }: { text: string }) {
  return (
    <div className={styles.missing} data-testid="profile">
      <Title variant="H3M" primary={false} textAlign="center">
        {text}
      </Title>
    </div>
  );
}
