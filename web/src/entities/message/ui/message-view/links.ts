import { hostIsRunning, Shell } from '@/shared/lib/host';

import { openableLink } from '../../lib/links';

/**
 * Opens a link of a message outside the app: inside the host through the shell, whose own scope
 * decides what it opens; in a browser in a new tab that gets no hold on this page. Only a web address
 * opens, in the form the browser parses it (an international host as its ASCII form).
 */
export function openLink(written: string): void {
  const url = openableLink(written)?.href;
  if (!url) return;
  if (hostIsRunning()) {
    void Shell.open(url).catch(() => {});
    return;
  }
  window.open(url, '_blank', 'noopener,noreferrer');
}
