import { addresses } from '@/shared/configs/addresses';
import { currentWindowLabel, HostError, invoke, invokeModule, invokePlugin, removeCallback, transformCallback, type HostEvent } from './bridge';

export const BaseDirectory = { Document: 7, Download: 8 } as const;
export type BaseDirectoryValue = (typeof BaseDirectory)[keyof typeof BaseDirectory];

export const Path = {
  resolvePath: (directory: BaseDirectoryValue, path = '') => invokeModule<string>('Path', { cmd: 'resolvePath', path, directory }),
  documentDir: () => Path.resolvePath(BaseDirectory.Document),
  downloadDir: () => Path.resolvePath(BaseDirectory.Download),
  join: (...paths: string[]) => invokeModule<string>('Path', { cmd: 'join', paths }),
};

const recursive = { recursive: true };

export const Fs = {
  exists: (path: string) => invokeModule<boolean>('Fs', { cmd: 'exists', path }),
  readTextFile: (path: string) => invokeModule<string>('Fs', { cmd: 'readTextFile', path }),
  removeFile: (path: string) => invokeModule<null>('Fs', { cmd: 'removeFile', path }),
  createDir: (path: string) => invokeModule<null>('Fs', { cmd: 'createDir', path, options: recursive }),
  removeDir: (path: string) => invokeModule<null>('Fs', { cmd: 'removeDir', path, options: recursive }),
  writeFile: (path: string, text: string) =>
    invokeModule<null>('Fs', { cmd: 'writeFile', path, contents: Array.from(new TextEncoder().encode(text)) }),
};

export type WindowCommand =
  | { type: 'setTitle'; payload: string }
  | { type: 'setClosable'; payload: boolean }
  | { type: 'close' | 'show' | 'setFocus'; payload?: null };

export const HostWindow = {
  createWebview: (options: { label: string; url: string }) => invokeModule<null>('Window', { cmd: 'createWebview', options }),
  manage: (label: string, command: WindowCommand) => invokeModule<null>('Window', { cmd: 'manage', label, command }),
};

export type UnlistenFn = () => Promise<void>;

export const HostEvents = {
  /** Registers `handler` for `event`; `windowLabel` null means app-wide events. */
  async listen<T = unknown>(event: string, handler: (e: HostEvent<T>) => void, windowLabel: string | null = null): Promise<UnlistenFn> {
    const handlerId = transformCallback(handler);
    let eventId: number;
    try {
      eventId = await invokeModule<number>('Event', { cmd: 'listen', event, windowLabel, handler: handlerId });
    } catch (e) {
      removeCallback(handlerId);
      throw e;
    }
    let done = false;
    return async () => {
      if (done) return;
      done = true;
      removeCallback(handlerId);
      await invokeModule('Event', { cmd: 'unlisten', event, eventId });
    };
  },
  /** Like `listen`, but only the first delivery reaches `handler`. */
  async once<T = unknown>(event: string, handler: (e: HostEvent<T>) => void, windowLabel: string | null = null): Promise<UnlistenFn> {
    let fired = false;
    let unlisten: UnlistenFn | undefined = undefined;
    unlisten = await HostEvents.listen<T>(
      event,
      (e) => {
        if (fired) return;
        fired = true;
        void unlisten?.().catch(() => {});
        handler(e);
      },
      windowLabel,
    );
    // an event may arrive before the host has answered the registration
    if (fired) void unlisten().catch(() => {});
    return unlisten;
  },
  /** Listens on this page's own window. */
  listenHere<T = unknown>(event: string, handler: (e: HostEvent<T>) => void) {
    return HostEvents.listen<T>(event, handler, currentWindowLabel());
  },
  emit: (event: string, payload?: unknown, windowLabel?: string) =>
    invokeModule<null>('Event', { cmd: 'emit', event, windowLabel, payload }),
};

export const Shell = {
  open: (path: string) => invokeModule<null>('Shell', { cmd: 'open', path }),
};

/** Bytes as the host sends them: base64 in one string (an older host: an array of byte values). */
export function bytesFromHost(data: string | number[]): Uint8Array {
  if (typeof data !== 'string') return Uint8Array.from(data);
  const text = atob(data);
  const out = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) out[i] = text.charCodeAt(i);
  return out;
}

/**
 * The bytes of a file the host handed over at a local-file address: it serves them once, so
 * they are read whole, straight into memory. XHR: the host's schemes do not answer fetch().
 */
export function readHandedFile(url: string): Promise<Uint8Array> {
  return new Promise((resolve, reject) => {
    const xhr = new XMLHttpRequest();
    xhr.open('GET', url);
    xhr.responseType = 'arraybuffer';
    xhr.onload = () =>
      xhr.status === 0 || (xhr.status >= 200 && xhr.status < 300)
        ? resolve(new Uint8Array(xhr.response as ArrayBuffer))
        : reject(new HostError(`${url}: ${xhr.status}`));
    xhr.onerror = () => reject(new HostError(`${url}: unreadable`));
    xhr.send();
  });
}

/**
 * A large body comes as a file to read (`encoding` "file" with its `url`): inside the answer it
 * would hold up the host's later answers to this page.
 */
type HttpAnswer = { data?: string | number[]; encoding?: string; url?: string; ok?: boolean; status?: number };

export const Http = {
  /**
   * GET through the host (no page CORS); resolves with the body's bytes. `maxBytes` makes the host
   * give up on a larger answer before it has read it all.
   */
  async getBytes(url: string, { maxBytes }: { maxBytes?: number } = {}): Promise<Uint8Array> {
    const answer = await invokeModule<number[] | HttpAnswer>('Http', {
      cmd: 'httpRequest',
      options: { method: 'GET', url, responseType: 'binary', ...(maxBytes ? { maxBytes } : {}) },
    });
    if (Array.isArray(answer)) return Uint8Array.from(answer);
    if (answer.ok === false) throw new HostError(`GET ${url} answered ${answer.status}`);
    if (answer.encoding === 'file' && answer.url) return readHandedFile(answer.url);
    return bytesFromHost(answer.data ?? '');
  },
};

/**
 * At most `n` of the tasks handed to the returned function run at once; the others wait their turn,
 * in order.
 */
export function limitConcurrency(n: number) {
  let running = 0;
  const waiting: Array<() => void> = [];
  const next = () => {
    if (running >= n) return;
    const start = waiting.shift();
    if (start) start();
  };
  return function run<T>(task: () => Promise<T>): Promise<T> {
    return new Promise<T>((resolve, reject) => {
      waiting.push(() => {
        running++;
        task()
          .then(resolve, reject)
          .finally(() => {
            running--;
            next();
          });
      });
      next();
    });
  };
}

export const Process = {
  relaunch: () => invokeModule<null>('Process', { cmd: 'relaunch' }),
};

/** The host's own commands. */
export const Commands = {
  getDeviceName: () => invoke<string>('get_device_name'),
  getFolderSize: (path: string) => invoke<number>('get_folder_size', { path }),
  writeDataToFile: (path: string, data: string) => invoke<null>('write_data_to_file', { path, data }),
  setIconCounter: (count: string) => invoke<null>('set_icon_counter', { count }),
  openWindow: (label: string, url: string) => invoke<null>('open_window', { label, url }),
};

export interface FileMetadata {
  size: number;
  [field: string]: unknown;
}

export const Plugins = {
  autostart: {
    enable: () => invokePlugin<null>('autostart', 'enable'),
    disable: () => invokePlugin<null>('autostart', 'disable'),
  },
  download: (args: { id: number; url: string; filePath: string; headers: Record<string, string> }) =>
    invokePlugin<null>('upload', 'download', args),
  metadata: (path: string) => invokePlugin<FileMetadata>('file-meta', 'metadata', { path }),
};

/** Address under which the host serves a file from disk; building it sends nothing. */
export function localFileUrl(fullPath: string): string {
  return `${addresses.fileOrigin}/${encodeURIComponent(fullPath)}`;
}

export function isLocalFileUrl(url: string) {
  return url.includes(addresses.fileOrigin);
}
