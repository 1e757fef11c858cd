export type { NotificationItem, NotificationStatus } from './store';
export type { NotificationProps, UseNotificationReturned } from './index';
