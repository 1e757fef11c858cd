import { hostIsRunning, Shell } from '@/shared/lib/host';

const OPENABLE = /^(https?|ftp):\/\//i;

/**
 * Opens a link of a message outside the app: inside the host through the shell, whose own scope
 * decides what it opens; in a browser in a new tab that gets no hold on this page.
 */
export function openLink(url: string): void {
  if (!OPENABLE.test(url)) return;
  if (hostIsRunning()) {
    void Shell.open(url).catch(() => {});
    return;
  }
  window.open(url, '_blank', 'noopener,noreferrer');
}
