import { useCallback } from 'react';
import {
  currentWindowLabel,
  hostIsRunning,
  HostEvents,
  HostWindow,
  Shell,
  windowLabels,
  type HostEvent,
  type UnlistenFn,
} from '@/shared/lib/host';

/** Delay after creating a window before the shell accepts its title and close box. */
export const WINDOW_SETUP_DELAY = 500;

export interface WebviewHandle {
  label: string;
  setTitle(title: string): Promise<null>;
  setClosable(closable: boolean): Promise<null>;
  close(): Promise<null>;
  /** Hears this window's close requests; the host then leaves closing to the page. */
  onCloseRequested(handler: (e: HostEvent) => void): Promise<UnlistenFn>;
}

export function webviewHandle(label: string): WebviewHandle {
  return {
    label,
    setTitle: (title) => HostWindow.manage(label, { type: 'setTitle', payload: title }),
    setClosable: (closable) => HostWindow.manage(label, { type: 'setClosable', payload: closable }),
    close: () => HostWindow.manage(label, { type: 'close' }),
    onCloseRequested: (handler) => HostEvents.listen('host://close-requested', handler, label),
  };
}

export interface UseWebviewProps {
  title?: string;
  events?: { onClose?: (e: HostEvent) => void };
}

export interface OpenOptions {
  path: string;
  title?: string;
  closable?: boolean;
}

function useWebview(label: string, props: UseWebviewProps = {}) {
  const { title: defaultTitle, events } = props;
  const onClose = events?.onClose;

  const open = useCallback(
    async ({ path, title, closable }: OpenOptions) => {
      if (!hostIsRunning()) return;
      try {
        await HostWindow.createWebview({ label, url: window.location.origin + path });
      } catch {
        // a label already in use: nothing reports it
        return;
      }
      window.setTimeout(() => {
        const handle = webviewHandle(label);
        void handle.setTitle(title ?? defaultTitle ?? '').catch(() => {});
        if (onClose) void HostEvents.once('host://close-requested', onClose, label).catch(() => {});
        void handle.setClosable(closable ?? false).catch(() => {});
      }, WINDOW_SETUP_DELAY);
    },
    [label, defaultTitle, onClose],
  );

  const listen = useCallback(
    async (event: string, callback: (e: HostEvent) => void): Promise<UnlistenFn | undefined> => {
      if (!hostIsRunning() || !windowLabels().includes(label)) return undefined;
      return HostEvents.listen(`host://${event}`, callback, currentWindowLabel());
    },
    [label],
  );

  // read anew on every render: windows come and go
  const view = hostIsRunning() && windowLabels().includes(label) ? webviewHandle(label) : null;

  return { view, open, listen };
}

export function useNativeHost() {
  return { hostIsRunning: hostIsRunning(), useWebview };
}

export function useShell() {
  const openBrowser = useCallback((url: string) => {
    if (!hostIsRunning()) return;
    void Shell.open(url).catch(() => {});
  }, []);
  return { openBrowser };
}

export { useWebview };
