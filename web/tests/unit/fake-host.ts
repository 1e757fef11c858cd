// A stand-in for the desktop host's page interface: answers bridge messages from a small
// in-memory disk, so page code runs as it would inside the host.
type Msg = Record<string, any> & { cmd: string; callback: number; error: number };
type Answer = { ok: true; value: unknown } | { ok: false; value: string };
type Handler = (msg: Msg) => unknown | Promise<unknown>;

export const DOCS = '/home/u/Documents';
export const DOWNLOADS = '/home/u/Downloads';

export interface FakeHost {
  files: Map<string, string | number>;
  dirs: Set<string>;
  sent: Msg[];
  /** commands by name ("host" calls as "Module.cmd") overriding the built-in fakes */
  handlers: Record<string, Handler>;
  /** holds answers back until `flush` when true */
  manual: boolean;
  pending: Array<{ msg: Msg; answer: Answer }>;
  flush(): void;
  emit(event: string, payload: unknown, windowLabel?: string | null): void;
  listeners: Array<{ event: string; windowLabel: string | null; handler: number; eventId: number }>;
  uninstall(): void;
}

const w = window as any;

export function installFakeHost(opts: { windows?: string[]; current?: string } = {}): FakeHost {
  const files = new Map<string, string | number>();
  const dirs = new Set<string>([DOCS, DOWNLOADS]);
  let nextEvent = 1;
  const fake: FakeHost = {
    files,
    dirs,
    sent: [],
    handlers: {},
    manual: false,
    pending: [],
    listeners: [],
    flush() {
      const p = fake.pending.splice(0);
      for (const { msg, answer } of p) deliver(msg, answer);
    },
    emit(event, payload, windowLabel = null) {
      for (const l of fake.listeners.filter((x) => x.event === event && x.windowLabel === windowLabel)) {
        w[`_${l.handler}`]?.({ event, windowLabel, payload, id: l.eventId });
      }
    },
    uninstall() {
      delete w.__HOST__;
      delete w.__HOST_IPC__;
      delete w.__HOST_METADATA__;
    },
  };

  const sizeOf = (v: string | number) => (typeof v === 'number' ? v : new TextEncoder().encode(v).length);
  const under = (p: string) => [...files.keys()].filter((f) => f.startsWith(p + '/'));

  const builtIn: Record<string, Handler> = {
    'Path.resolvePath': (m) => (m.message.directory === 7 ? DOCS : DOWNLOADS),
    'Path.join': (m) => (m.message.paths as string[]).join('/'),
    'Fs.exists': (m) => files.has(m.message.path) || dirs.has(m.message.path),
    'Fs.readTextFile': (m) => {
      const v = files.get(m.message.path);
      if (typeof v !== 'string') throw new Error(`no such file: ${m.message.path}`);
      return v;
    },
    'Fs.removeFile': (m) => {
      if (!files.delete(m.message.path)) throw new Error('no such file');
      return null;
    },
    'Fs.createDir': (m) => {
      let p = '';
      for (const part of (m.message.path as string).split('/').slice(1)) dirs.add((p += '/' + part));
      return null;
    },
    'Fs.removeDir': (m) => {
      for (const f of under(m.message.path)) files.delete(f);
      for (const d of [...dirs]) if (d === m.message.path || d.startsWith(m.message.path + '/')) dirs.delete(d);
      return null;
    },
    'Fs.writeFile': (m) => {
      files.set(m.message.path, new TextDecoder().decode(Uint8Array.from(m.message.contents)));
      return null;
    },
    'Event.listen': (m) => {
      const eventId = nextEvent++;
      fake.listeners.push({ event: m.message.event, windowLabel: m.message.windowLabel ?? null, handler: m.message.handler, eventId });
      return eventId;
    },
    'Event.unlisten': (m) => {
      fake.listeners = fake.listeners.filter((l) => l.eventId !== m.message.eventId);
      return null;
    },
    'Event.emit': () => null,
    'Window.createWebview': () => null,
    'Window.manage': () => null,
    write_data_to_file: (m) => {
      files.set(m.path, m.data);
      return null;
    },
    get_folder_size: (m) => under(m.path).reduce((s, f) => s + sizeOf(files.get(f)!), 0),
    get_device_name: () => 'test-box',
    'plugin:file-meta|metadata': (m) => {
      if (!files.has(m.path)) throw new Error('no such file');
      return { size: sizeOf(files.get(m.path)!) };
    },
  };

  function nameOf(msg: Msg) {
    return msg.cmd === 'host' ? `${msg.__hostModule}.${msg.message.cmd}` : msg.cmd;
  }
  function deliver(msg: Msg, answer: Answer) {
    const fn = w[`_${answer.ok ? msg.callback : msg.error}`];
    fn?.(answer.value);
  }

  w.__HOST__ = {};
  w.__HOST_METADATA__ = { __windows: opts.windows ?? ['main'], __currentWindow: opts.current ?? 'main' };
  w.__HOST_IPC__ = (msg: Msg) => {
    fake.sent.push(msg);
    const name = nameOf(msg);
    const h = fake.handlers[name] ?? builtIn[name];
    void (async () => {
      let answer: Answer;
      try {
        if (!h) throw new Error(`command ${name} not found`);
        answer = { ok: true, value: await h(msg) };
      } catch (e) {
        answer = { ok: false, value: e instanceof Error ? e.message : String(e) };
      }
      if (fake.manual) fake.pending.push({ msg, answer });
      else deliver(msg, answer);
    })();
  };
  return fake;
}

/** Commands sent so far, by name. */
export function sentNames(fake: FakeHost) {
  return fake.sent.map((m) => (m.cmd === 'host' ? `${m.__hostModule}.${m.message.cmd}` : m.cmd));
}
