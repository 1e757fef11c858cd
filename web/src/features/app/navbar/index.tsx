import { startTransition } from 'react';
import { useLocation, useNavigate } from 'react-router';
import cn from 'classnames';
import { Counter, Icons, Modal, Title } from '@/shared/ui';
import type { BaseIconsVariants } from '@/shared/ui/icons/types';
import { storage } from '@/shared/hooks/use-storage';
import { hostIsRunning } from '@/shared/lib/host';
import { chatApi } from '@/entities/chat';
import { useSignOut } from '@/entities/auth';
import styles from './navbar.module.css';

type Item = { title: string; icon: BaseIconsVariants; to?: string; badge?: number };

/** Where "Сообщения" leads: the chat tab the user chose last. */
export function messagesPath(stored: unknown): string {
  return typeof stored === 'string' && stored ? `/chats/${stored}` : '/chats/';
}

/** An item is active when its target contains "/" and the first segment of the current path. */
export function isActive(to: string | undefined, pathname: string): boolean {
  const first = pathname.split('/').filter(Boolean)[0];
  return !!to && !!first && to.includes(`/${first}`);
}

export function Navbar() {
  const navigate = useNavigate();
  const { pathname } = useLocation();
  const { data: unread = 0 } = chatApi.handleGetTotalPendingMessages();
  const { signOut } = useSignOut();
  const confirm = Modal.useConfirm<void>((yes) => {
    if (yes) void signOut();
  });

  const items: Item[] = [
    { title: 'Контакты', icon: 'contacts', to: '/contacts' },
    // read on every draw so the bar returns to the tab chosen last
    { title: 'Сообщения', icon: 'messages', to: messagesPath(storage.get('active_chats_tab')), badge: unread },
    { title: 'Профиль', icon: 'profile', to: '/profile' },
  ];
  if (!hostIsRunning()) items.push({ title: 'Выйти', icon: 'logout' });

  const onClick = (item: Item) => {
    if (item.to) {
      const to = item.to;
      startTransition(() => navigate(to));
    } else {
      confirm.open(undefined, { title: 'Выйти из аккаунта', okText: 'Выйти', closeText: 'Отмена' });
    }
  };

  return (
    <nav className={styles.navbar} aria-label="Навигация">
      {items.map((item) => {
        const active = isActive(item.to, pathname);
        return (
          <button
            key={item.title}
            type="button"
            className={cn(styles.item, { [styles.active]: active })}
            aria-current={active ? 'page' : undefined}
            onClick={() => onClick(item)}
          >
            <Icons variant={item.icon} className={styles.icon} />
            <Title variant="caption1M" primary={false} textAlign="center">
              {item.title}
            </Title>
            {!!item.badge && (
              <span className={styles.badge}>
                <Counter variant="negative" maxVisibleNumber={999}>
                  {item.badge}
                </Counter>
              </span>
            )}
          </button>
        );
      })}
      <Modal.Confirm {...confirm} />
    </nav>
  );
}
