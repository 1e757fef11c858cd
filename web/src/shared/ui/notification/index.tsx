import { AnimatePresence, motion } from '@/shared/lib/motion';
import cn from 'classnames';
import { useEffect, useMemo } from 'react';
import { createPortal } from 'react-dom';
import Icons from '../icons';
import Title from '../title';
import {
  DEFAULT_VISION_TIME,
  NotificationStore,
  setVisionTime,
  useNotificationStore,
  type NotificationItem,
} from './store';
import styles from './notification.module.css';

export type NotificationProps = {
  options?: { visionTime?: number };
};

function Toast({ item }: { item: NotificationItem }) {
  const remove = NotificationStore.getState().deleteNotificationsById;
  return (
    <motion.div
      layout
      className={cn(styles.toast, { [styles.clickable]: item.callback })}
      initial={{ x: 100, opacity: 0 }}
      animate={{ x: 0, opacity: 1 }}
      exit={{ x: 700, opacity: 0 }}
      transition={{ type: 'tween', duration: 0.3 }}
      onClick={() => item.callback?.()}
      role="status"
    >
      {item.title && (
        <Title variant="H3M" textWrap>
          {item.title}
        </Title>
      )}
      {item.body && (
        <Title variant="H4M" textWrap>
          {item.body}
        </Title>
      )}
      <button
        className={styles.close}
        title="Закрыть" aria-label="Закрыть"
        onClick={(e) => {
          e.stopPropagation();
          remove(item.id);
        }}
      >
        <Icons variant="close" size={16} />
      </button>
    </motion.div>
  );
}

function Notification({ options }: NotificationProps) {
  const visionTime = options?.visionTime ?? DEFAULT_VISION_TIME;
  useEffect(() => setVisionTime(visionTime), [visionTime]);
  const notifications = useNotificationStore.use.notifications();
  const root = typeof document !== 'undefined' ? document.getElementById('notification-root') : null;
  if (!root) return null;
  return createPortal(
    <div className={styles.host}>
      <AnimatePresence initial={false}>
        {notifications.filter((n) => n.system).map((item) => (
          <Toast key={item.id} item={item} />
        ))}
      </AnimatePresence>
    </div>,
    root,
  );
}

type ToastArgs = { title?: string; body?: string; system?: boolean; callback?: () => void };

export type UseNotificationReturned = {
  info: (args: ToastArgs) => void;
  success: (args: ToastArgs) => void;
  warning: (args: ToastArgs) => void;
  error: (args: ToastArgs) => void;
  inDev: () => void;
};

export function useNotification(): UseNotificationReturned {
  return useMemo(() => {
    const add = NotificationStore.getState().setNotifications;
    return {
      info: (args) => add({ ...args, system: true, status: 'info' }),
      error: (args) => add({ ...args, system: true, status: 'error' }),
      success: (args) => add({ ...args, system: !!args.system, status: 'success' }),
      warning: (args) => add({ ...args, system: !!args.system, status: 'warning' }),
      inDev: () => add({ title: 'Пока недоступно', body: 'В разработке', system: true, status: 'inDev' }),
    };
  }, []);
}

Notification.use = useNotification;

export default Notification;
