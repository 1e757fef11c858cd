import type { ReactNode } from 'react';
import type { UserProxy } from '@/entities/user';
import { UserInfoView } from '@/entities/user';
import { Avatar, Button, Title } from '@/shared/ui';
import styles from './profile.module.css';

export type ViewerProfileViewProps = {
  user: UserProxy | null;
  fullName: string;
  avatar?: string | null;
  uploading: boolean;
  failure?: string;
  selectFile: () => void;
  getScreenshot: (data: string, file: File) => void;
  edit: () => void;
  companies: ReactNode;
};

export function ViewerProfileView({ user, fullName, avatar, uploading, failure, selectFile, getScreenshot, edit, companies }: ViewerProfileViewProps) {
  return (
    <div className={styles.card} data-testid="viewer-profile">
      <div className={styles.top}>
        <div className={styles.avatarColumn}>
          <Avatar.Change img={avatar} name={fullName.trim()} size={201} circle={false} selectFile={selectFile} getScreenshot={getScreenshot} disabled={uploading} />
          {failure && (
            <span className={styles.failure} role="alert">
              {failure}
            </span>
          )}
          <Button variant="secondary" onClick={edit} style={{ paddingInline: 8, whiteSpace: 'nowrap' }}>
            Редактировать профиль
          </Button>
        </div>
        <div className={styles.details}>
          <Title variant="H1" role="heading" aria-level={1}>
            {fullName}
          </Title>
          {/* the signed-in account, for the desktop tests that check which profile is on screen */}
          <span hidden data-testid="profile-nickname">
            {user?.nickname ?? ''}
          </span>
          <UserInfoView user={user} />
        </div>
      </div>
      {companies}
    </div>
  );
}
