import { DOWNLOADS, installFakeHost, type FakeHost } from '../../../../tests/unit/fake-host';
import { viewerStore } from '@/entities/viewer';
import { resetFsState } from '@/shared/hooks/use-fs/lib/fs';
import { NotificationStore } from '../notification/store';
import { numberedName, saveFile } from './save';

const DIR = `${DOWNLOADS}/Tolvek`;
const toasts = () => NotificationStore.getState().notifications.map((n) => n.title);

type Call = { id: number; url: string; filePath: string; finish: (ok?: boolean) => void };

describe('saving a media file into Downloads', () => {
  let fake: FakeHost;
  let calls: Call[];
  beforeEach(() => {
    resetFsState();
    localStorage.clear();
    NotificationStore.setState({ notifications: [] });
    fake = installFakeHost();
    viewerStore.getState().tokens.set({ access_token: 'A1', refresh_token: 'R1' });
    calls = [];
    // the host's download service: held open until the test finishes it, like a real transfer
    fake.handlers['plugin:upload|download'] = (m) =>
      new Promise((resolve, reject) => {
        calls.push({
          id: m.id,
          url: m.url,
          filePath: m.filePath,
          finish: (ok = true) => {
            if (!ok) return reject(new Error('connection reset'));
            fake.files.set(m.filePath, `bytes of ${m.url}`);
            resolve(null);
          },
        });
      });
  });
  afterEach(() => {
    fake.uninstall();
    viewerStore.getState().tokens.clear();
  });

  const progressOf = (id: number, progress: number, total: number) => fake.emit('download://progress', { id, progress, total }, 'main');
  const started = (n = 1) => vi.waitFor(() => expect(calls.length).toBe(n));

  it('shows progress while bytes arrive and the toast only once the host has written the file', async () => {
    const seen: number[] = [];
    const done = saveFile({ url: '/storage/chat/9/1-a.txt', name: 'Заметки.txt', toast: 'Файл сохранен' }, (p) => seen.push(p));
    await started();
    for (const chunk of [100, 100, 50]) progressOf(calls[0].id, chunk, 250);
    await vi.waitFor(() => expect(seen).toEqual([40, 80]));
    // every byte has arrived, but the file is not written yet: no toast
    await new Promise((r) => setTimeout(r, 20));
    expect(toasts()).toEqual([]);
    calls[0].finish();
    await expect(done).resolves.toBe(true);
    expect(seen).toEqual([40, 80, 100]);
    expect(toasts()).toEqual(['Файл сохранен']);
    expect(fake.files.get(`${DIR}/Заметки.txt`)).toContain('/storage/chat/9/1-a.txt');
  });

  it('a failed transfer adds no toast and puts the progress back', async () => {
    const seen: number[] = [];
    const done = saveFile({ url: '/storage/x.pdf', name: 'x.pdf', toast: 'Файл сохранен' }, (p) => seen.push(p));
    await started();
    progressOf(calls[0].id, 10, 100);
    calls[0].finish(false);
    await expect(done).resolves.toBe(false);
    expect(seen.at(-1)).toBe(0);
    expect(toasts()).toEqual([]);
  });

  it.each([
    ['a free name is used as it is', [], 'Заметки.txt'],
    ['another file of that name gets the first free number', ['Заметки.txt'], 'Заметки (1).txt'],
    ['numbers already taken are skipped', ['Заметки.txt', 'Заметки (1).txt'], 'Заметки (2).txt'],
  ])('%s', async (_n, present, expected) => {
    for (const f of present) fake.files.set(`${DIR}/${f}`, 'someone else');
    const done = saveFile({ url: '/storage/b.txt', name: 'Заметки.txt', toast: 'Файл сохранен' });
    await started();
    expect(calls[0].filePath).toBe(`${DIR}/${expected}`);
    calls[0].finish();
    await expect(done).resolves.toBe(true);
    for (const f of present) expect(fake.files.get(`${DIR}/${f}`)).toBe('someone else');
  });

  it('the same file saved again makes no second copy and shows the toast at once', async () => {
    const first = saveFile({ url: '/storage/a.txt', name: 'Заметки.txt', toast: 'Файл сохранен' });
    await started();
    calls[0].finish();
    await first;
    NotificationStore.setState({ notifications: [] });
    await expect(saveFile({ url: '/storage/a.txt', name: 'Заметки.txt', toast: 'Файл сохранен' })).resolves.toBe(true);
    expect(calls).toHaveLength(1);
    expect(toasts()).toEqual(['Файл сохранен']);
    expect([...fake.files.keys()].filter((f) => f.startsWith(DIR))).toEqual([`${DIR}/Заметки.txt`]);
  });

  it('two different files of one name saved at once land under two names', async () => {
    const a = saveFile({ url: '/storage/a.txt', name: 'Заметки.txt' });
    const b = saveFile({ url: '/storage/b.txt', name: 'Заметки.txt' });
    await started(2);
    expect(calls.map((c) => c.filePath)).toEqual([`${DIR}/Заметки.txt`, `${DIR}/Заметки (1).txt`]);
    calls.forEach((c) => c.finish());
    await expect(Promise.all([a, b])).resolves.toEqual([true, true]);
    expect(fake.files.get(`${DIR}/Заметки (1).txt`)).toContain('/storage/b.txt');
  });

  it('in a browser tab nothing is written and no toast is added', async () => {
    fake.uninstall();
    const click = vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(() => {});
    await expect(saveFile({ url: '/storage/a.txt', name: 'a.txt', toast: 'Файл сохранен', src: 'blob:test/1' })).resolves.toBe(false);
    expect(click).toHaveBeenCalledOnce();
    expect(toasts()).toEqual([]);
    click.mockRestore();
  });

  it.each([
    ['photo.jpg', 1, 'photo (1).jpg'],
    ['archive.tar.gz', 2, 'archive.tar (2).gz'],
    ['README', 3, 'README (3)'],
    ['.bashrc', 1, '.bashrc (1)'],
  ])('%s numbered %i is %s', (name, n, expected) => {
    expect(numberedName(name, n)).toBe(expected);
  });
});
