import { installFakeHost, sentNames, type FakeHost } from '../../../../tests/unit/fake-host';
import { bytesFromHost, checkUpdate, installUpdate, currentWindowLabel, hostIsRunning, HostEvents, Http, invoke, limitConcurrency, windowLabels } from '.';

const w = window as any;
const fns = () => Object.keys(w).filter((k) => /^_\d+$/.test(k));

describe('calling the host', () => {
  let ipc: Array<Record<string, any>>;
  beforeEach(() => {
    ipc = [];
    w.__HOST__ = {};
    w.__HOST_IPC__ = (m: Record<string, any>) => ipc.push(m);
  });
  afterEach(() => {
    delete w.__HOST__;
    delete w.__HOST_IPC__;
    for (const k of fns()) delete w[k];
  });

  it.each([
    ['success first', 'callback', 'error', { ok: 42 }],
    ['failure first', 'error', 'callback', { err: 'invalid args `path` for command `get_folder_size`' }],
  ])('settles once, with the first answer (%s)', async (_name, first, second, expected) => {
    const p = invoke('get_folder_size', { path: '/x' });
    const msg = ipc[0];
    expect(fns()).toHaveLength(2);
    const value = 'ok' in expected ? expected.ok : expected.err;
    w[`_${msg[first]}`](value);
    // the second answer finds nothing to run
    expect(w[`_${msg[second]}`]).toBeUndefined();
    expect(fns()).toEqual([]);
    if ('ok' in expected) await expect(p).resolves.toBe(42);
    else await expect(p).rejects.toThrow(expected.err);
  });

  it('sends cmd, both ids and the named arguments; ids come from the cryptographic source', async () => {
    const spy = vi.spyOn(window.crypto, 'getRandomValues');
    void invoke('write_data_to_file', { path: '/a', data: 'x', cmd: 'evil', callback: 1 });
    expect(spy).toHaveBeenCalled();
    const m = ipc[0];
    expect(m).toMatchObject({ cmd: 'write_data_to_file', path: '/a', data: 'x' });
    for (const id of [m.callback, m.error]) {
      expect(Number.isInteger(id) && id >= 0 && id <= 0xffffffff).toBe(true);
      expect(typeof w[`_${id}`]).toBe('function');
    }
    expect(m.callback).not.toBe(m.error);
    spy.mockRestore();
  });

  it('answers given out of order settle their own calls', async () => {
    const a = invoke('a');
    const b = invoke('b');
    w[`_${ipc[1].callback}`]('B');
    w[`_${ipc[0].callback}`]('A');
    await expect(Promise.all([a, b])).resolves.toEqual(['A', 'B']);
  });

  it('a posting failure rejects and leaves no window functions', async () => {
    w.__HOST_IPC__ = () => {
      throw new Error('channel closed');
    };
    await expect(invoke('x')).rejects.toThrow('channel closed');
    expect(fns()).toEqual([]);
  });

  it('outside the host nothing is posted', async () => {
    delete w.__HOST__;
    expect(hostIsRunning()).toBe(false);
    await expect(invoke('get_device_name')).rejects.toThrow('host is not running');
    expect(ipc).toEqual([]);
    expect(windowLabels()).toEqual([]);
    expect(currentWindowLabel()).toBeNull();
  });
});

describe('host events', () => {
  let fake: FakeHost;
  beforeEach(() => {
    fake = installFakeHost();
  });
  afterEach(() => fake.uninstall());

  it('a listener hears every delivery until unlisten removes it', async () => {
    const heard: unknown[] = [];
    const unlisten = await HostEvents.listen('host://x', (e) => heard.push(e.payload), 'main');
    const [{ handler }] = fake.listeners;
    fake.emit('host://x', 1, 'main');
    fake.emit('host://x', 2, 'main');
    fake.emit('host://x', 3, 'other');
    await unlisten();
    expect(heard).toEqual([1, 2]);
    expect(fake.listeners).toEqual([]);
    expect(w[`_${handler}`]).toBeUndefined();
    expect(fake.sent.at(-1)!.message).toMatchObject({ cmd: 'unlisten', event: 'host://x', eventId: 1 });
  });

  it.each([
    ['a newer version', 'host://update-available', { version: '0.1.0' }, { shouldUpdate: true, manifest: { version: '0.1.0' } }],
    ['up to date', 'host://update-status', { status: 'UPTODATE' }, { shouldUpdate: false }],
    ['an error', 'host://update-status', { status: 'ERROR', error: 'no endpoint answered' }, 'no endpoint answered'],
  ])('the update check settles on %s and stops listening', async (_n, event, payload, expected) => {
    const result = checkUpdate();
    await vi.waitFor(() => expect(sentNames(fake)).toContain('Event.emit'));
    fake.emit('host://update-status', { status: 'PENDING' });
    fake.emit(event, payload);
    if (typeof expected === 'string') await expect(result).rejects.toThrow(expected);
    else await expect(result).resolves.toEqual(expected);
    await vi.waitFor(() => expect(fake.listeners).toEqual([]));
    expect(fake.sent.find((m) => m.message?.cmd === 'emit')!.message.event).toBe('host://update');
  });

  it('an install hears only the statuses of installs, a check only those of checks', async () => {
    const install = installUpdate();
    const check = checkUpdate();
    await vi.waitFor(() => expect(sentNames(fake).filter((n) => n === 'Event.emit')).toHaveLength(2));
    let installEnded = false;
    void install.then(
      () => (installEnded = true),
      () => (installEnded = true),
    );
    // another window's check fails while this install downloads
    fake.emit('host://update-status', { status: 'PENDING', request: 'install' });
    fake.emit('host://update-status', { status: 'ERROR', error: 'no update endpoint answered', request: 'check' });
    await expect(check).rejects.toThrow('no update endpoint answered');
    await new Promise((r) => setTimeout(r, 0));
    expect(installEnded).toBe(false);
    // nor does an install's error end a check
    const second = checkUpdate();
    await vi.waitFor(() => expect(sentNames(fake).filter((n) => n === 'Event.emit')).toHaveLength(3));
    fake.emit('host://update-status', { status: 'ERROR', error: 'bad signature', request: 'install' });
    await expect(install).rejects.toThrow('bad signature');
    fake.emit('host://update-status', { status: 'UPTODATE', request: 'check' });
    await expect(second).resolves.toEqual({ shouldUpdate: false });
  });
});

describe('bytes through the host', () => {
  let fake: FakeHost;
  beforeEach(() => {
    fake = installFakeHost();
  });
  afterEach(() => fake.uninstall());

  it('an answer carries its bytes as base64 in one string, and the cap goes with the request', async () => {
    const bytes = Uint8Array.from({ length: 300 }, (_, i) => (i * 13) & 0xff);
    fake.handlers['Http.httpRequest'] = () => ({ status: 200, ok: true, data: btoa(String.fromCharCode(...bytes)) });
    await expect(Http.getBytes('https://x.example/p.png', { maxBytes: 2048 })).resolves.toEqual(bytes);
    expect(fake.sent.at(-1)!.message.options).toMatchObject({ url: 'https://x.example/p.png', maxBytes: 2048 });
    expect(bytesFromHost('')).toEqual(new Uint8Array());
    expect(bytesFromHost([1, 2, 255])).toEqual(Uint8Array.from([1, 2, 255]));
  });

  describe('a large body handed over as a file at a local-file address', () => {
    // The engine's XHR as far as the host's file scheme answers it: the bytes once, then nothing.
    let served: Map<string, Uint8Array>;
    let asked: Array<{ url: string; type: string }>;
    beforeEach(() => {
      served = new Map();
      asked = [];
      class FileXhr {
        status = 0;
        response: ArrayBuffer | null = null;
        responseType = '';
        onload: (() => void) | null = null;
        onerror: (() => void) | null = null;
        private url = '';
        open(_method: string, url: string) {
          this.url = url;
        }
        send() {
          asked.push({ url: this.url, type: this.responseType });
          const bytes = served.get(this.url);
          served.delete(this.url);
          setTimeout(() => {
            if (!bytes) {
              this.status = 404;
              return this.onload?.();
            }
            this.status = 200;
            this.response = bytes.slice().buffer;
            this.onload?.();
          }, 0);
        }
      }
      vi.stubGlobal('XMLHttpRequest', FileXhr);
    });
    afterEach(() => vi.unstubAllGlobals());

    it.each([
      ['is read from its address as bytes', true, null],
      ['that is gone already rejects with the address', false, /tolvek-file:\/\/localhost\/%2Fanswers%2Fab: 404/],
    ])('a handed file %s', async (_name, there, error) => {
      const url = 'tolvek-file://localhost/%2Fanswers%2Fab';
      const bytes = Uint8Array.from({ length: 4096 }, (_, i) => (i * 7) & 0xff);
      if (there) served.set(url, bytes);
      fake.handlers['Http.httpRequest'] = () => ({ status: 200, ok: true, encoding: 'file', url, size: bytes.length });
      const got = Http.getBytes('https://x.example/big.png');
      if (error) await expect(got).rejects.toThrow(error);
      else await expect(got).resolves.toEqual(bytes);
      expect(asked).toEqual([{ url, type: 'arraybuffer' }]);
    });
  });

  it('a failed answer rejects', async () => {
    fake.handlers['Http.httpRequest'] = () => ({ status: 404, ok: false, data: '' });
    await expect(Http.getBytes('https://x.example/p.png')).rejects.toThrow('answered 404');
  });

  it('limitConcurrency runs at most n at once, the rest in order as places free up, failures included', async () => {
    const run = limitConcurrency(2);
    const started: number[] = [];
    const finish: Array<(ok: boolean) => void> = [];
    const results = [0, 1, 2, 3, 4].map((i) =>
      run(
        () =>
          new Promise<number>((resolve, reject) => {
            started.push(i);
            finish[i] = (ok) => (ok ? resolve(i) : reject(new Error(`task ${i}`)));
          }),
      ).catch((e: Error) => e.message),
    );
    expect(started).toEqual([0, 1]);
    finish[1](false);
    await vi.waitFor(() => expect(started).toEqual([0, 1, 2]));
    finish[0](true);
    await vi.waitFor(() => expect(started).toEqual([0, 1, 2, 3]));
    finish[2](true);
    finish[3](true);
    await vi.waitFor(() => expect(started).toEqual([0, 1, 2, 3, 4]));
    finish[4](true);
    await expect(Promise.all(results)).resolves.toEqual([0, 'task 1', 2, 3, 4]);
  });
});
