import type { ReactNode } from 'react';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, renderHook, waitFor } from '@testing-library/react';
import { DOCS, installFakeHost, type FakeHost } from '../../../../tests/unit/fake-host';
import { viewerStore } from '@/entities/viewer';
import { axiosClient } from '@/shared/lib/axios-client';
import { fs } from '@/shared/hooks/use-fs';
import { resetFsState } from '@/shared/hooks/use-fs/lib/fs';
import { useFetchMediaContent, type FetchMediaOptions } from '.';
import { isMediaHeld, LINGER_KEPT, releaseLingering, useHeldMediaContent } from './held';
import { wireCore } from '@/app/wiring';

wireCore();

const MiB = 1048576;
const CACHE = `${DOCS}/Tolvek/cache`;

function render(options: FetchMediaOptions) {
  const client = new QueryClient({ defaultOptions: { queries: { retry: 0 } } });
  const wrapper = ({ children }: { children: ReactNode }) => <QueryClientProvider client={client}>{children}</QueryClientProvider>;
  return renderHook((props: FetchMediaOptions) => useFetchMediaContent(props), { wrapper, initialProps: options });
}

/** Views of one item under one query client; each render's address is pushed to `seen`. */
function viewsOfOneClient() {
  const client = new QueryClient({ defaultOptions: { queries: { retry: 0 } } });
  const wrapper = ({ children }: { children: ReactNode }) => <QueryClientProvider client={client}>{children}</QueryClientProvider>;
  return (url: string, seen: string[] = []) =>
    renderHook(
      () => {
        const r = useFetchMediaContent({ url, name: 'a.png', fileType: 'img' });
        seen.push(r.src);
        return r;
      },
      { wrapper },
    );
}

describe('showing a media file', () => {
  let fake: FakeHost;
  let get: ReturnType<typeof vi.spyOn>;
  let bytes: number;
  beforeEach(() => {
    releaseLingering();
    resetFsState();
    fake = installFakeHost();
    viewerStore.getState().tokens.set({ access_token: 'A1', refresh_token: 'R1' });
    bytes = 10;
    get = vi.spyOn(axiosClient, 'get').mockImplementation(async () => ({ status: 200, data: new ArrayBuffer(bytes) }) as never);
    fake.handlers['plugin:upload|download'] = (m) => (fake.files.set(m.filePath, 'x'), null);
    let n = 0;
    URL.createObjectURL = vi.fn(() => `blob:test/${++n}`);
    URL.revokeObjectURL = vi.fn();
  });
  afterEach(() => {
    fake.uninstall();
    get.mockRestore();
    viewerStore.getState().tokens.clear();
  });

  it.each([['data:image/png;base64,AAAA'], ['blob:tolvek://localhost/9'], ['tolvek-file://localhost/%2Fx']])(
    '%s is shown as it is',
    async (url) => {
      const { result } = render({ url, name: 'a.jpg', fileType: 'img' });
      await waitFor(() => expect(result.current.src).toBe(url));
      expect(get).not.toHaveBeenCalled();
    },
  );

  it('a copy on disk is shown from its local-file address without fetching', async () => {
    const path = `${CACHE}/video/storagev1.mp4clip.mp4`;
    fake.files.set(path, 'x');
    const { result } = render({ url: '/storage/v1.mp4', name: 'clip.mp4', fileType: 'video' });
    await waitFor(() => expect(result.current.src).toBe(`tolvek-file://localhost/${encodeURIComponent(path)}`));
    expect(get).not.toHaveBeenCalled();
  });

  it.each([
    ['a 5 MiB picture stays in memory', 'img', 5 * MiB, 'p.jpg', false],
    ['a 7 MiB picture is kept on disk', 'img', 7 * MiB, 'p.jpg', true],
    ['a small voice message is kept on disk', 'audio', 1000, 'v.ogg', true],
    ['a file without a name is never cached', 'document', 7 * MiB, null, false],
  ] as const)('%s', async (_n, fileType, size, name, cached) => {
    bytes = size;
    const save = vi.spyOn(fs, 'downLoadAndSave');
    const { result } = render({ url: '/storage/f', name, fileType });
    await waitFor(() => expect(result.current.src).toMatch(/^blob:test\//));
    expect(get).toHaveBeenCalledWith('/storage/f', { responseType: 'arraybuffer' });
    if (cached) await waitFor(() => expect(fake.files.has(`${CACHE}/${fileType}/storagef${name}`)).toBe(true));
    // the decision is taken when the bytes are shown
    else expect(save).not.toHaveBeenCalled();
    save.mockRestore();
  });

  it('a view that moves to another item looks for that item on disk before fetching it', async () => {
    const onDisk = `${CACHE}/video/storagev2.mp4second.mp4`;
    fake.files.set(onDisk, 'x');
    const { result, rerender } = render({ url: '/storage/v1.mp4', name: 'first.mp4', fileType: 'video' });
    await waitFor(() => expect(result.current.src).toMatch(/^blob:test\//));
    rerender({ url: '/storage/v2.mp4', name: 'second.mp4', fileType: 'video' });
    await waitFor(() => expect(result.current.src).toBe(`tolvek-file://localhost/${encodeURIComponent(onDisk)}`));
    expect(get.mock.calls.map((c: unknown[]) => c[0])).toEqual(['/storage/v1.mp4']);
  });

  it('views of the same bytes share one object address, revoked once the last of them has closed and it is let go', async () => {
    fake.uninstall();
    const client = new QueryClient({ defaultOptions: { queries: { retry: 0 } } });
    const wrapper = ({ children }: { children: ReactNode }) => <QueryClientProvider client={client}>{children}</QueryClientProvider>;
    const view = (url: string) => renderHook(() => useFetchMediaContent({ url, name: 'a.png', fileType: 'img' }), { wrapper });
    const first = view('/storage/a.png');
    await waitFor(() => expect(first.result.current.src).toBe('blob:test/1'));
    const second = view('/storage/a.png');
    const other = view('/storage/b.png');
    await waitFor(() => expect(second.result.current.src).toBe('blob:test/1'));
    await waitFor(() => expect(other.result.current.src).toBe('blob:test/2'));
    expect(URL.createObjectURL).toHaveBeenCalledTimes(2);
    first.unmount();
    expect(URL.revokeObjectURL).not.toHaveBeenCalled();
    second.unmount();
    expect(URL.revokeObjectURL).not.toHaveBeenCalled();
    releaseLingering();
    expect(vi.mocked(URL.revokeObjectURL).mock.calls).toEqual([['blob:test/1']]);
    // shown again after all had closed: a new address, not the revoked one
    const again = view('/storage/a.png');
    await waitFor(() => expect(again.result.current.src).toBe('blob:test/3'));
    other.unmount();
    again.unmount();
    releaseLingering();
    expect(vi.mocked(URL.revokeObjectURL).mock.calls).toEqual([['blob:test/1'], ['blob:test/2'], ['blob:test/3']]);
  });

  it('a new view of an item already shown has its address at its first render, and keeps it when the others close', async () => {
    fake.uninstall();
    const view = viewsOfOneClient();
    const first = view('/storage/a.png');
    await waitFor(() => expect(first.result.current.src).toBe('blob:test/1'));
    const seen: string[] = [];
    const second = view('/storage/a.png', seen);
    expect(seen[0]).toBe('blob:test/1');
    // another item starts empty as before
    const otherSeen: string[] = [];
    const other = view('/storage/b.png', otherSeen);
    expect(otherSeen[0]).toBe('');
    first.unmount();
    expect(URL.revokeObjectURL).not.toHaveBeenCalled();
    second.unmount();
    other.unmount();
    releaseLingering();
    // all closed and let go: the next view waits for a fresh address instead of starting with the revoked one
    const againSeen: string[] = [];
    const again = view('/storage/a.png', againSeen);
    expect(againSeen[0]).toBe('');
    await waitFor(() => expect(again.result.current.src).toMatch(/^blob:test\/\d+$/));
    expect(againSeen).not.toContain('blob:test/1');
    again.unmount();
  });

  it('a new view of bytes already held renders once and fetches nothing', async () => {
    fake.uninstall();
    const client = new QueryClient({ defaultOptions: { queries: { retry: 0 } } });
    const wrapper = ({ children }: { children: ReactNode }) => <QueryClientProvider client={client}>{children}</QueryClientProvider>;
    const view = (seen: string[]) =>
      renderHook(
        () => {
          const r = useFetchMediaContent({ url: '/storage/a.png', name: 'a.png', fileType: 'img' });
          seen.push(r.src);
          return r;
        },
        { wrapper },
      );
    const first = view([]);
    await waitFor(() => expect(first.result.current.src).toBe('blob:test/1'));
    const seen: string[] = [];
    const second = view(seen);
    // the disk lookup answers (nothing in a browser) and the view asks for the bytes it already has
    await act(() => new Promise((r) => setTimeout(r, 20)));
    expect(seen).toEqual(['blob:test/1']);
    expect(get).toHaveBeenCalledTimes(1);
    first.unmount();
    second.unmount();
  });

  it('a view sharing held bytes keeps their address alive without a query; once the last one has closed it is let go', async () => {
    fake.uninstall();
    const client = new QueryClient({ defaultOptions: { queries: { retry: 0 } } });
    const wrapper = ({ children }: { children: ReactNode }) => <QueryClientProvider client={client}>{children}</QueryClientProvider>;
    const first = renderHook(() => useFetchMediaContent({ url: '/storage/a.png', name: 'a.png', fileType: 'img' }), { wrapper });
    await waitFor(() => expect(first.result.current.src).toBe('blob:test/1'));
    expect([isMediaHeld('/storage/a.png'), isMediaHeld('/storage/b.png'), isMediaHeld('blob:x')]).toEqual([true, false, false]);
    const shared = renderHook(() => useHeldMediaContent('/storage/a.png'));
    expect(shared.result.current).toBe('blob:test/1');
    first.unmount();
    expect(URL.revokeObjectURL).not.toHaveBeenCalled();
    expect(isMediaHeld('/storage/a.png')).toBe(true);
    shared.unmount();
    releaseLingering();
    expect(vi.mocked(URL.revokeObjectURL).mock.calls).toEqual([['blob:test/1']]);
    expect(isMediaHeld('/storage/a.png')).toBe(false);
    // let go before it could hold them: it says so, and its view fetches instead
    expect(renderHook(() => useHeldMediaContent('/storage/a.png')).result.current).toBeNull();
    expect(get).toHaveBeenCalledTimes(1);
  });

  it('a picture no view shows any more is drawn at once by the next view, until enough newer ones were let go', async () => {
    fake.uninstall();
    const view = viewsOfOneClient();
    const first = view('/storage/a.png');
    await waitFor(() => expect(first.result.current.src).toBe('blob:test/1'));
    first.unmount(); // the list it was on is taken down (another tab is shown)
    expect(URL.revokeObjectURL).not.toHaveBeenCalled();
    const seen: string[] = [];
    const back = view('/storage/a.png', seen); // and shown again
    expect(seen[0]).toBe('blob:test/1');
    back.unmount();
    // as many newer pictures as are kept, each shown and let go: the oldest goes
    const others = Array.from({ length: LINGER_KEPT }, (_, i) => view(`/storage/o${i}.png`));
    await waitFor(() => expect(others.every((o) => o.result.current.src.startsWith('blob:test/'))).toBe(true));
    expect(URL.revokeObjectURL).not.toHaveBeenCalled();
    others.forEach((o) => o.unmount());
    expect(vi.mocked(URL.revokeObjectURL).mock.calls).toEqual([['blob:test/1']]);
    expect(isMediaHeld('/storage/a.png')).toBe(false);
    expect(isMediaHeld(`/storage/o${LINGER_KEPT - 1}.png`)).toBe(true);
  });

  it('in a browser every view fetches the bytes', async () => {
    fake.uninstall();
    const { result } = render({ url: '/storage/v1.mp4', name: 'clip.mp4', fileType: 'video' });
    await waitFor(() => expect(result.current.src).toMatch(/^blob:test\//));
    expect(fake.sent).toEqual([]);
  });
});
