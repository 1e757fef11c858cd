// The page's half of the bridge to the desktop host.

export interface HostEvent<T = unknown> {
  event: string;
  windowLabel: string | null;
  payload: T;
  id: number;
}

export interface HostMetadata {
  __windows: Array<string | { label: string }>;
  __currentWindow: string | { label: string };
}

type HostWindow = Window & {
  __HOST__?: unknown;
  __HOST_IPC__?: (message: Record<string, unknown>) => void;
  __HOST_METADATA__?: HostMetadata;
  [callbackName: `_${number}`]: ((value: any) => void) | undefined;
};

const host = () => window as unknown as HostWindow;

/** True exactly when the page is shown by the desktop host. */
export function hostIsRunning(): boolean {
  return typeof window !== 'undefined' && host().__HOST__ !== undefined;
}

/** A random unsigned 32-bit id that no window function uses yet. */
export function uid(): number {
  const buf = new Uint32Array(1);
  for (;;) {
    window.crypto.getRandomValues(buf);
    if (!(`_${buf[0]}` in window)) return buf[0];
  }
}

/** Defines `window._<id>` calling `fn`; a one-shot function removes itself on its first call. */
export function transformCallback<T = unknown>(fn: (value: T) => void, once = false): number {
  const id = uid();
  const name = `_${id}` as const;
  host()[name] = (value: T) => {
    if (once) delete host()[name];
    fn(value);
  };
  return id;
}

export function removeCallback(id: number) {
  delete host()[`_${id}`];
}

export class HostError extends Error {
  constructor(message: string) {
    super(message);
    this.name = 'HostError';
  }
}

/**
 * Posts one bridge message and settles with whichever answer the host runs first.
 * Both answer functions are removed then, so a late or repeated answer changes nothing.
 */
export function invoke<T = unknown>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  return new Promise<T>((resolve, reject) => {
    const ipc = host().__HOST_IPC__;
    if (!hostIsRunning() || typeof ipc !== 'function') {
      reject(new HostError('host is not running'));
      return;
    }
    let settled = false;
    let callback = 0;
    let error = 0;
    const settle = (ok: boolean, value: unknown) => {
      if (settled) return;
      settled = true;
      removeCallback(callback);
      removeCallback(error);
      if (ok) resolve(value as T);
      else reject(new HostError(typeof value === 'string' ? value : JSON.stringify(value)));
    };
    callback = transformCallback((v) => settle(true, v));
    error = transformCallback((v) => settle(false, v));
    try {
      ipc({ ...args, cmd, callback, error });
    } catch (e) {
      settle(false, e instanceof Error ? e.message : String(e));
    }
  });
}

/** A call of one of the shell's built-in modules. */
export function invokeModule<T = unknown>(module: string, message: { cmd: string } & Record<string, unknown>) {
  return invoke<T>('host', { __hostModule: module, message });
}

/** A plug-in service operation: "plugin:<service>|<operation>". */
export function invokePlugin<T = unknown>(service: string, operation: string, args: Record<string, unknown> = {}) {
  return invoke<T>(`plugin:${service}|${operation}`, args);
}

const labelOf = (w: string | { label: string } | undefined) => (typeof w === 'string' ? w : w?.label);

/** Labels of every open window of the program (empty outside the host). */
export function windowLabels(): string[] {
  const meta = host().__HOST_METADATA__;
  if (!hostIsRunning() || !meta || !Array.isArray(meta.__windows)) return [];
  return meta.__windows.map(labelOf).filter((l): l is string => typeof l === 'string');
}

/** Label of this page's own window, or null outside the host. */
export function currentWindowLabel(): string | null {
  const meta = host().__HOST_METADATA__;
  if (!hostIsRunning() || !meta) return null;
  return labelOf(meta.__currentWindow) ?? null;
}
