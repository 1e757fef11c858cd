import { renderHook } from '@testing-library/react';
import { installFakeHost, sentNames, type FakeHost } from '../../../../tests/unit/fake-host';
import { useNativeHost, useShell, WINDOW_SETUP_DELAY } from '.';

const manage = (fake: FakeHost) => fake.sent.filter((m) => m.message?.cmd === 'manage').map((m) => [m.message.label, m.message.command]);

describe('host windows from the page', () => {
  let fake: FakeHost;
  beforeEach(() => {
    fake = installFakeHost({ windows: ['main', 'room42'], current: 'main' });
  });
  afterEach(() => {
    fake.uninstall();
    vi.useRealTimers();
  });

  it.each([
    ['no title and no close box by default', {}, {}, '', false],
    ['the hook title', { title: 'Звонок' }, {}, 'Звонок', false],
    ['the given title and close box', { title: 'Звонок' }, { title: 'Другой', closable: true }, 'Другой', true],
  ])('open creates the window, then 500 ms later sets %s', async (_n, props, options, title, closable) => {
    vi.useFakeTimers();
    const { result } = renderHook(() => useNativeHost().useWebview('call-1', props));
    await result.current.open({ path: '/call/pre_join/%7B%7D', ...options });
    expect(fake.sent[0].message).toEqual({ cmd: 'createWebview', options: { label: 'call-1', url: `${location.origin}/call/pre_join/%7B%7D` } });
    await vi.advanceTimersByTimeAsync(WINDOW_SETUP_DELAY - 1);
    expect(manage(fake)).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(manage(fake)).toEqual([
      ['call-1', { type: 'setTitle', payload: title }],
      ['call-1', { type: 'setClosable', payload: closable }],
    ]);
  });

  it("onClose hears that window's first close request only", async () => {
    vi.useFakeTimers();
    const onClose = vi.fn();
    const { result } = renderHook(() => useNativeHost().useWebview('call-1', { events: { onClose } }));
    await result.current.open({ path: '/call/room/x' });
    await vi.advanceTimersByTimeAsync(WINDOW_SETUP_DELAY);
    fake.emit('host://close-requested', null, 'main');
    fake.emit('host://close-requested', null, 'call-1');
    fake.emit('host://close-requested', null, 'call-1');
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('view is the handle of an open window, null otherwise', () => {
    const open = renderHook(() => useNativeHost().useWebview('room42')).result.current;
    expect(open.view?.label).toBe('room42');
    expect(renderHook(() => useNativeHost().useWebview('room43')).result.current.view).toBeNull();
  });

  it('listen registers for the page’s own window, and only while the labelled window is open', async () => {
    const heard = vi.fn();
    await renderHook(() => useNativeHost().useWebview('room42')).result.current.listen('close-requested', heard);
    await renderHook(() => useNativeHost().useWebview('room43')).result.current.listen('close-requested', heard);
    expect(fake.listeners.map((l) => [l.event, l.windowLabel])).toEqual([['host://close-requested', 'main']]);
  });

  it('outside the host nothing is sent and nothing opens', async () => {
    fake.uninstall();
    const { result } = renderHook(() => ({ host: useNativeHost(), shell: useShell() }));
    expect(result.current.host.hostIsRunning).toBe(false);
    const webview = renderHook(() => result.current.host.useWebview('room42')).result.current;
    expect(webview.view).toBeNull();
    await webview.open({ path: '/call/room/x' });
    expect(await webview.listen('close-requested', () => {})).toBeUndefined();
    result.current.shell.openBrowser('https://example.org');
    expect(fake.sent).toEqual([]);
  });

  it('openBrowser hands the address to the shell', () => {
    const { result } = renderHook(() => useShell());
    result.current.openBrowser('https://example.org/a');
    expect(sentNames(fake)).toEqual(['Shell.open']);
    expect(fake.sent[0].message.path).toBe('https://example.org/a');
  });
});
