import { create } from 'zustand';
import { useCreateSelectors } from '@/shared/lib/store';

export type NotificationStatus = 'info' | 'success' | 'warning' | 'error' | 'inDev';

export type NotificationItem = {
  /** the creation time in milliseconds, made unique within the page */
  id: number;
  title?: string;
  body?: string;
  status: NotificationStatus;
  system?: boolean;
  callback?: () => void;
};

export const DEFAULT_VISION_TIME = 5000;

type State = {
  notifications: NotificationItem[];
  setNotifications: (item: Omit<NotificationItem, 'id'> & { id?: number }) => void;
  deleteFirstNotifications: () => void;
  deleteNotificationsById: (id: number) => void;
};

// Each toast has its own timer: closing one by hand cancels exactly that timer,
// so no other toast leaves early.
const timers = new Map<number, ReturnType<typeof setTimeout>>();
let visionTime = DEFAULT_VISION_TIME;
let lastId = 0;

export function setVisionTime(ms: number) {
  visionTime = ms;
}

function nextId() {
  // two toasts added in one millisecond must not share an id
  lastId = Math.max(Date.now(), lastId + 1);
  return lastId;
}

function cancelTimer(id: number) {
  const timer = timers.get(id);
  if (timer !== undefined) clearTimeout(timer);
  timers.delete(id);
}

const store = create<State>()((set, get) => ({
  notifications: [],
  setNotifications: (item) => {
    const list = get().notifications;
    if (item.system && list.some((n) => n.title === item.title)) return;
    const id = nextId();
    set({ notifications: [...list, { ...item, id }] });
    timers.set(
      id,
      setTimeout(() => {
        timers.delete(id);
        set({ notifications: get().notifications.filter((n) => n.id !== id) });
      }, visionTime),
    );
  },
  deleteFirstNotifications: () => {
    const [first, ...rest] = get().notifications;
    if (!first) return;
    cancelTimer(first.id);
    set({ notifications: rest });
  },
  deleteNotificationsById: (id) => {
    cancelTimer(id);
    set({ notifications: get().notifications.filter((n) => n.id !== id) });
  },
}));

export const NotificationStore = useCreateSelectors(store);
export const useNotificationStore = NotificationStore;

/** Empties the list and cancels every timer; for tests. */
export function resetNotifications() {
  timers.forEach((t) => clearTimeout(t));
  timers.clear();
  store.setState({ notifications: [] });
}
