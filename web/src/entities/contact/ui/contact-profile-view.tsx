import { useRef, useState } from 'react';
import { UserInfoView, type UserCardActions } from '@/entities/user';
import { ContextMenu, Button, Icons } from '@/shared/ui';
import type { ContactProxy } from '../model/types';
import { ProfileLayout, ProfileMissing } from './profile-layout';
import styles from './contacts.module.css';

export type ContactProfileViewTypes = {
  contact: ContactProxy | null | undefined;
  actions: UserCardActions;
  loading?: boolean;
};

export function ContactProfileView({ contact, actions, loading }: ContactProfileViewTypes) {
  const [menu, setMenu] = useState(false);
  // the press that closes the menu as it leaves it must not open it again as it comes up
  const openAtPress = useRef(false);
  const user = contact?.userProxy ?? null;
  const more = (
    <>
      <Button
        variant="shadow"
        className={styles.action}
        height={44}
        aria-label="Ещё"
        aria-haspopup="menu"
        aria-expanded={menu}
        onMouseDown={() => (openAtPress.current = menu)}
        onMouseUp={() => setMenu(!openAtPress.current)}
      >
        <Icons variant="more" />
      </Button>
      <ContextMenu
        visible={menu}
        trigger="mouseup"
        x={-208}
        y={24}
        clickAway={() => setMenu(false)}
        items={[
          {
            id: 'edit',
            title: 'Редактировать контакт',
            icon: <Icons variant="edit" />,
            callback: () => {
              setMenu(false);
              actions.openChangeNameModal?.();
            },
          },
          {
            id: 'delete',
            title: 'Удалить',
            icon: <Icons variant="delete" />,
            isRed: true,
            callback: () => {
              setMenu(false);
              actions.delete?.();
            },
          },
        ]}
      />
    </>
  );
  if (!loading && !contact) return <ProfileMissing text="Контакт не найден" />;
  return (
    <ProfileLayout
      loading={loading}
      avatar={contact?.avatar}
      name={contact?.full_name ?? ''}
      statusLine={user ? `был(а) ${user.networkStatus}` : null}
      actions={[
        { icon: 'phone', label: 'Позвонить', onClick: actions.audioCall },
        { icon: 'chat', label: 'Написать', onClick: actions.getChat },
        {
          icon: contact?.muted ? 'mute' : 'unmute',
          label: contact?.muted ? 'Включить уведомления' : 'Выключить уведомления',
          pressed: !!contact?.muted,
          onClick: actions.mute,
        },
      ]}
      menu={more}
    >
      <UserInfoView user={user} />
    </ProfileLayout>
  );
}
