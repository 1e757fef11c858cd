import { appStore } from '@/entities/app';

export function appSettings() {
  const state = appStore.getState();
  return {
    enableNotifications: !!state.enableNotifications.value,
    enableCompanyNotifications: !!state.enableCompanyNotifications.value,
  };
}

/**
 * Shows a desktop notification through the page's notification interface; inside the host that
 * interface is the host's own and always permitted. A browser asks for permission once.
 */
export function showDesktopNotification(title: string, body: string): void {
  const N = (globalThis as { Notification?: typeof Notification }).Notification;
  if (!N) return;
  const show = () => {
    try {
      new N(title, { body });
    } catch (e) {
      console.error(e);
    }
  };
  if (N.permission === 'granted') show();
  else if (N.permission !== 'denied' && typeof N.requestPermission === 'function') {
    void Promise.resolve(N.requestPermission()).then((p) => p === 'granted' && show());
  }
}
