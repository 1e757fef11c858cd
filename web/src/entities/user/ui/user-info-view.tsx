import { Title } from '@/shared/ui';
import { updatePhone } from '@/shared/lib/helpers';
import type { UserProxy } from '../model/types';
import styles from './user-info-view.module.css';

export type UserInfoViewTypes = {
  user: UserProxy | null | undefined;
  hiddenEmail?: boolean;
};

/** The details block of a profile: one row per filled field. */
export function UserInfoView({ user, hiddenEmail }: UserInfoViewTypes) {
  if (!user) return null;
  const rows: [string, string | undefined | null, boolean?][] = [
    ['Никнейм', user.nickname ? `@${user.nickname}` : ''],
    ['Номер телефона', user.phone ? updatePhone(user.phone) : ''],
    ['Дата рождения', user.formatted_birth],
    ['Почта', hiddenEmail ? '' : user.email],
    ['О себе', user.about, true],
  ];
  return (
    <div className={styles.list}>
      {rows
        .filter(([, value]) => !!value)
        .map(([caption, value, wrap]) => (
          <div key={caption} className={styles.row}>
            <Title variant="caption1M" primary={false}>
              {caption}
            </Title>
            <Title variant="H4M" textWrap={wrap} wordBreak={wrap}>
              {value}
            </Title>
          </div>
        ))}
    </div>
  );
}
