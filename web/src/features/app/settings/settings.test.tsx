import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { MemoryRouter } from 'react-router';
import { DOCS, installFakeHost, sentNames, type FakeHost } from '../../../../tests/unit/fake-host';
import { Modal } from '@/shared/ui';
import { appStore } from '@/entities/app';
import { AppSettings, CacheModal } from '.';
import { decodeForDisplay, endSessionsTexts, sessionLines } from './lib/session';
import { limitLabel, positionOfLimit, readLimit, sizesAfterClearing, emptySizes } from './lib/cache';

const CACHE = `${DOCS}/Tolvek/cache`;
let fake: FakeHost | undefined;

beforeEach(() => {
  if (!document.getElementById('modal-root')) document.body.insertAdjacentHTML('beforeend', '<div id="modal-root"></div>');
});
afterEach(() => {
  fake?.uninstall();
  fake = undefined;
  localStorage.clear();
  appStore.getState().autostart.set(false);
});

function withProviders(node: React.ReactNode, companies: unknown[] = []) {
  const qc = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  qc.setQueryData(['get-viewer'], { status: 200, data: { data: { user: { id: 1, nickname: 'anna', muted: false }, session: { id: 's' }, companies } } });
  return render(
    <QueryClientProvider client={qc}>
      <MemoryRouter>{node}</MemoryRouter>
    </QueryClientProvider>,
  );
}

const autostartCalls = () => sentNames(fake!).filter((n) => n.startsWith('plugin:autostart|'));
const autostartSwitch = () => screen.getByRole('switch', { name: 'Автостарт' });

describe('settings helpers', () => {
  it.each([
    [null, 0, 5, 'НЕТ'],
    ['0', 0, 5, 'НЕТ'],
    ['1', 1, 1, '1GB'],
    ['5', 5, 2, '5GB'],
    ['20', 20, 4, '20GB'],
    ['7', 0, 5, 'НЕТ'],
    ['', 0, 5, 'НЕТ'],
  ])('a stored limit %s reads as %i GB, slider position %i, shown %s', (stored, gb, position, label) => {
    expect(readLimit(stored)).toBe(gb);
    expect(positionOfLimit(readLimit(stored))).toBe(position);
    expect(limitLabel(readLimit(stored))).toBe(label);
  });

  it('clearing one category leaves the sum of the others as the total; clearing all empties everything', () => {
    const sizes = { ...emptySizes(), img: 10, video: 500, audio: 7, document: 3, json: 1, all: 530 };
    expect(sizesAfterClearing(sizes, 'video')).toEqual({ img: 10, video: 0, audio: 7, document: 3, json: 1, all: 21 });
    expect(sizesAfterClearing(sizes, 'all')).toEqual(emptySizes());
  });

  it.each([
    ['Pixel%207', 'Pixel 7'],
    ['iPhone 100%', 'iPhone 100%'],
    ['%E0%A4%A', '%E0%A4%A'],
    ['', ''],
    [null, ''],
  ])('the device name %s shows as %s', (raw, shown) => expect(decodeForDisplay(raw)).toBe(shown));

  it('session lines: fallbacks, "в сети" for this device, the local time for another', () => {
    expect(sessionLines({ id: 'a', is_current: true })).toEqual({
      device: 'Неизвестное устройство',
      system: 'Система не определена',
      activity: 'Местоположение не определено, в сети',
    });
    const other = sessionLines({ id: 'b', is_current: false, os_name: 'iOS', location: '%D0%9C%D0%BE%D1%81%D0%BA%D0%B2%D0%B0', updated_at: '2026-03-04T05:06:00Z' });
    expect(other.activity).toMatch(/^Москва, 04\.03\.2026, \d\d:06$/);
  });

  it.each([
    [1, 'Завершить сеанс', 'Вы действительно хотите завершить этот сеанс?'],
    [2, 'Завершить сеансы', 'Вы действительно хотите завершить все сеансы кроме текущего?'],
  ])('ending %i session(s) asks "%s"', (n, title, subtitle) => expect(endSessionsTexts(n)).toEqual({ title, subtitle }));
});

describe('autostart switch inside the host', () => {
  it.each([
    [true, true],
    [true, false],
    [false, true],
  ])('stored %s, host reports %s: the switch shows the host, and opening sends no enable or disable', async (stored, reported) => {
    fake = installFakeHost();
    fake.handlers['plugin:autostart|isEnabled'] = () => reported;
    appStore.getState().autostart.set(stored);
    withProviders(<AppSettings />);
    await waitFor(() => expect(autostartSwitch()).toHaveAttribute('aria-checked', String(reported)));
    expect(autostartCalls()).toEqual(['plugin:autostart|isEnabled']);
  });

  it('switching sends enable or disable once each time', async () => {
    fake = installFakeHost();
    let on = true;
    fake.handlers['plugin:autostart|isEnabled'] = () => on;
    fake.handlers['plugin:autostart|enable'] = () => ((on = true), null);
    fake.handlers['plugin:autostart|disable'] = () => ((on = false), null);
    appStore.getState().autostart.set(true);
    withProviders(<AppSettings />);
    await waitFor(() => expect(autostartCalls()).toHaveLength(1));
    await userEvent.click(autostartSwitch());
    await waitFor(() => expect(on).toBe(false));
    await userEvent.click(autostartSwitch());
    await waitFor(() => expect(on).toBe(true));
    expect(autostartCalls()).toEqual(['plugin:autostart|isEnabled', 'plugin:autostart|disable', 'plugin:autostart|enable']);
    expect(autostartSwitch()).toHaveAttribute('aria-checked', 'true');
  });

  it('a click before the opening read has answered wins over that read', async () => {
    fake = installFakeHost();
    let answerRead!: (on: boolean) => void;
    let on = false;
    fake.handlers['plugin:autostart|isEnabled'] = () => new Promise<boolean>((r) => (answerRead = r));
    fake.handlers['plugin:autostart|enable'] = () => ((on = true), null);
    withProviders(<AppSettings />);
    await waitFor(() => expect(autostartCalls()).toEqual(['plugin:autostart|isEnabled']));
    await userEvent.click(autostartSwitch());
    await waitFor(() => expect(on).toBe(true));
    // the host read the entry before it was written
    await act(async () => answerRead(false));
    expect(autostartSwitch()).toHaveAttribute('aria-checked', 'true');
    expect(appStore.getState().autostart.value).toBe(true);
    expect(autostartCalls()).toEqual(['plugin:autostart|isEnabled', 'plugin:autostart|enable']);
  });

  it('an entry that cannot be written turns the switch back to what the host reports', async () => {
    fake = installFakeHost();
    fake.handlers['plugin:autostart|isEnabled'] = () => false;
    fake.handlers['plugin:autostart|enable'] = () => {
      throw new Error('Permission denied');
    };
    withProviders(<AppSettings />);
    await waitFor(() => expect(autostartCalls()).toHaveLength(1));
    await userEvent.click(autostartSwitch());
    await waitFor(() => expect(autostartCalls()).toEqual(['plugin:autostart|isEnabled', 'plugin:autostart|enable', 'plugin:autostart|isEnabled']));
    await waitFor(() => expect(autostartSwitch()).toHaveAttribute('aria-checked', 'false'));
    expect(appStore.getState().autostart.value).toBe(false);
  });

  it.each([
    ['host://update-available', { version: '0.0.149' }, true],
    ['host://update-status', { status: 'UPTODATE' }, false],
    ['host://update-status', { status: 'ERROR', error: 'every endpoint failed' }, false],
  ])('the check answered with %s %o shows the "Обновить" button: %s', async (event, payload, shown) => {
    fake = installFakeHost();
    fake.handlers['plugin:autostart|isEnabled'] = () => false;
    withProviders(<AppSettings />);
    await waitFor(() => expect(fake!.listeners.map((l) => l.event)).toEqual(expect.arrayContaining(['host://update-available', 'host://update-status'])));
    await waitFor(() => expect(sentNames(fake!)).toContain('Event.emit'));
    act(() => fake!.emit('host://update-status', { status: 'PENDING' }));
    act(() => fake!.emit(event, payload));
    await waitFor(() => expect(fake!.listeners.filter((l) => l.event.startsWith('host://update'))).toEqual([]));
    expect(screen.queryByRole('button', { name: 'Обновить' }) !== null).toBe(shown);
  });

  it('rows: the cache row inside the host, the ChatGPT row only with a company', () => {
    fake = installFakeHost();
    fake.handlers['plugin:autostart|isEnabled'] = () => false;
    const { unmount } = withProviders(<AppSettings />);
    const titles = () => [...document.querySelectorAll('[data-row]')].map((r) => r.getAttribute('data-row'));
    expect(titles()).toEqual(['app', 'prod-api', 'autostart', 'notifications', 'global-mute', 'theme', 'cache', 'devices', 'logout', 'delete']);
    unmount();
    withProviders(<AppSettings />, [{ id: 1 }]);
    expect(titles()).toContain('chat-gpt');
  });
});

function OpenCache() {
  const modal = Modal.use();
  return (
    <>
      <button onClick={() => modal.open()}>open</button>
      <CacheModal modal={modal} />
    </>
  );
}

describe('cache dialog', () => {
  function disk(files: Record<string, number>) {
    fake = installFakeHost();
    for (const [name, size] of Object.entries(files)) {
      const path = `${CACHE}/${name}`;
      fake.files.set(path, size);
      let dir = path.slice(0, path.lastIndexOf('/'));
      while (dir.startsWith(CACHE)) {
        fake.dirs.add(dir);
        dir = dir.slice(0, dir.lastIndexOf('/'));
      }
    }
    return fake;
  }
  const rows = () => [...document.querySelectorAll('[data-category]')].map((r) => [r.getAttribute('data-category'), r.textContent]);
  const clearAll = () => screen.getByTestId('cache-clear-all');

  it('measures each folder, offers the whole total even above the limit, and clearing all deletes all', async () => {
    const f = disk({ 'img/a.png': 2_000_000, 'video/b.mp4': 5_000_000_000, 'document/c.pdf': 1_500_000, 'audio/d.mp3': 500_000_000, indexing: 100 });
    localStorage.setItem('max_cache_size', '5');
    withProviders(<OpenCache />);
    await userEvent.click(screen.getByText('open'));
    await waitFor(() =>
      expect(rows()).toEqual([
        ['img', 'Изображения2.0 MB'],
        ['video', 'Видео5.0 GB'],
        ['audio', 'Аудио500.0 MB'],
        ['document', 'Документы1.5 MB'],
      ]),
    );
    expect(screen.getByTestId('cache-limit')).toHaveTextContent('5GB');
    // the button names what it deletes: everything, not the limit
    expect(clearAll()).toHaveTextContent('Очистить все 5.5 GB');
    await userEvent.click(clearAll());
    const dialog = await screen.findByText('Вы действительно хотите очистить весь кэш?');
    await userEvent.click(within(dialog.closest('[role=dialog]') as HTMLElement).getByText('Да, очистить'));
    await waitFor(() => expect(clearAll()).toHaveTextContent('Нет кэшированных файлов'));
    expect(clearAll()).toBeDisabled();
    expect(rows()).toEqual([]);
    expect([...f.files.keys()].filter((p) => p.startsWith(CACHE))).toEqual([]);
  });

  it('clearing one category removes its folder and row; the total is what is left; the limit is stored at once', async () => {
    const f = disk({ 'img/a.png': 3000, 'video/b.mp4': 9000, 'json/q.json': 1000 });
    withProviders(<OpenCache />);
    await userEvent.click(screen.getByText('open'));
    await waitFor(() => expect(rows().map((r) => r[0])).toEqual(['img', 'video', 'json']));
    expect(screen.getByTestId('cache-limit')).toHaveTextContent('НЕТ');
    await userEvent.click(screen.getByRole('button', { name: 'Очистить: Видео' }));
    const text = await screen.findByText('Вы действительно хотите очистить все видео из кэша?');
    await userEvent.click(within(text.closest('[role=dialog]') as HTMLElement).getByText('Да, очистить'));
    await waitFor(() => expect(rows().map((r) => r[0])).toEqual(['img', 'json']));
    expect(clearAll()).toHaveTextContent('Очистить все 4.0 kB');
    expect([...f.files.keys()].sort()).toEqual([`${CACHE}/img/a.png`, `${CACHE}/json/q.json`]);

    const handle = screen.getByRole('slider');
    fireEvent.keyDown(handle, { key: 'ArrowLeft', keyCode: 37, which: 37 });
    expect(localStorage.getItem('max_cache_size')).toBe('20');
    expect(screen.getByTestId('cache-limit')).toHaveTextContent('20GB');
    fireEvent.keyDown(handle, { key: 'ArrowRight', keyCode: 39, which: 39 });
    expect(localStorage.getItem('max_cache_size')).toBe('0');
  });
});
