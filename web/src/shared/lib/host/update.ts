import { HostEvents, Process, type UnlistenFn } from './modules';

export type UpdateCheckResult = { shouldUpdate: true; manifest: unknown } | { shouldUpdate: false };
interface UpdateStatus {
  status?: string;
  error?: string;
  /** which kind of request this answers; every window hears every status */
  request?: 'check' | 'install';
}

/** Whether a status answers a request of this kind (a host that does not say answers both). */
const answers = (p: UpdateStatus, request: 'check' | 'install') => p.request === undefined || p.request === request;

/** Asks the host's update service for a newer version; settles on its first answer. */
export function checkUpdate(): Promise<UpdateCheckResult> {
  return new Promise((resolve, reject) => {
    const stops: Array<Promise<UnlistenFn>> = [];
    let done = false;
    const finish = (fn: () => void) => {
      if (done) return;
      done = true;
      for (const s of stops) void s.then((u) => u()).catch(() => {});
      fn();
    };
    stops.push(HostEvents.listen('host://update-available', (e) => finish(() => resolve({ shouldUpdate: true, manifest: e.payload }))));
    stops.push(
      HostEvents.listen<UpdateStatus>('host://update-status', (e) => {
        const p = e.payload ?? {};
        if (!answers(p, 'check')) return;
        if (p.error) finish(() => reject(new Error(p.error)));
        else if (p.status === 'UPTODATE') finish(() => resolve({ shouldUpdate: false }));
      }),
    );
    Promise.all(stops)
      .then(() => HostEvents.emit('host://update'))
      .catch((e) => finish(() => reject(e)));
  });
}

/** Downloads, verifies and installs the last announced version; resolves on "DONE". */
export function installUpdate(): Promise<void> {
  return new Promise((resolve, reject) => {
    let done = false;
    let stop: Promise<UnlistenFn>;
    const finish = (fn: () => void) => {
      if (done) return;
      done = true;
      void stop.then((u) => u()).catch(() => {});
      fn();
    };
    stop = HostEvents.listen<UpdateStatus>('host://update-status', (e) => {
      const p = e.payload ?? {};
      // a check failing meanwhile, in this window or another, is not this install's outcome
      if (!answers(p, 'install')) return;
      if (p.error) finish(() => reject(new Error(p.error)));
      else if (p.status === 'DONE') finish(resolve);
    });
    stop.then(() => HostEvents.emit('host://update-install')).catch((e) => finish(() => reject(e)));
  });
}

/** Install, then start the program again; a failure ends it quietly. */
export async function updateAction() {
  try {
    await installUpdate();
    await Process.relaunch();
  } catch {
    /* the window stays where it is */
  }
}
