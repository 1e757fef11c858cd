import { act, renderHook, waitFor } from '@testing-library/react';
import { useFileUploader, type FileUploaderResult } from './use-file-uploader';

let made: string[];
let revoked: string[];
beforeEach(() => {
  made = [];
  revoked = [];
  let n = 0;
  URL.createObjectURL = vi.fn(() => {
    const url = `blob:test/${++n}`;
    made.push(url);
    return url;
  });
  URL.revokeObjectURL = vi.fn((url: string) => void revoked.push(url));
});
afterEach(() => {
  vi.useRealTimers();
});

const file = (name: string, type: string, body: BlobPart = 'x') => new File([body], name, { type });

/** An MP3 that is only an ID3 tag: artist, title and a cover picture. */
function taggedMp3(): File {
  const enc = new TextEncoder();
  const frame = (id: string, data: Uint8Array) => {
    const head = new Uint8Array(10);
    head.set(enc.encode(id), 0);
    new DataView(head.buffer).setUint32(4, data.length);
    return [head, data];
  };
  const text = (s: string) => new Uint8Array([0, ...enc.encode(s)]);
  const cover = new Uint8Array([0x89, 0x50, 0x4e, 0x47, 1, 2, 3, 4]);
  const apic = new Uint8Array([0, ...enc.encode('image/png'), 0, 3, 0, ...cover]);
  const frames = [...frame('TPE1', text('Ensemble')), ...frame('TIT2', text('Scale')), ...frame('APIC', apic)];
  const size = frames.reduce((n, f) => n + f.length, 0);
  const header = new Uint8Array([0x49, 0x44, 0x33, 3, 0, 0, (size >> 21) & 127, (size >> 14) & 127, (size >> 7) & 127, size & 127]);
  return new File([header, ...frames, new Uint8Array(256)] as BlobPart[], 'гамма.mp3', { type: 'audio/mpeg' });
}

function chooser(accept: 'all' | 'image' = 'all') {
  const batches: FileUploaderResult[] = [];
  const hook = renderHook(() => useFileUploader({ accept, multiple: true, onAfterUploading: (r) => batches.push(r) }));
  return { hook, batches };
}

describe('the file chooser', () => {
  it('sorts by the first part of the media type; unknown types go nowhere', async () => {
    const { hook, batches } = chooser();
    await act(() => hook.result.current.take([file('a.png', 'image/png'), file('b.pdf', 'application/pdf'), file('c.txt', 'text/plain'), file('d', '')]));
    const sorted = batches[0].sortByAccept!;
    expect(Object.fromEntries(Object.entries(sorted).map(([k, v]) => [k, v!.map((i) => i.name)]))).toEqual({
      image: ['a.png'],
      audio: [],
      video: [],
      document: ['b.pdf', 'c.txt'],
    });
    expect(batches[0].files).toHaveLength(4);
  });

  it('gives ids that never repeat, across batches', async () => {
    const { hook, batches } = chooser();
    const many = (p: string) => Array.from({ length: 150 }, (_, i) => file(`${p}${i}.txt`, 'text/plain'));
    await act(() => hook.result.current.take(many('a')));
    await act(() => hook.result.current.take(many('b')));
    const ids = batches.flatMap((b) => b.files.map((f) => f.id));
    expect(new Set(ids).size).toBe(300);
  });

  it('numbers pictures from 0 for a picture chooser', async () => {
    const { hook, batches } = chooser('image');
    await act(() => hook.result.current.take([file('a.png', 'image/png'), file('b.png', 'image/png')]));
    expect(batches[0].files.map((f) => f.id)).toEqual([0, 1]);
    expect(batches[0].sortByAccept).toBeUndefined();
  });

  it('reads the tags and the cover of an audio file, and lets every address go on clear', async () => {
    const { hook, batches } = chooser();
    await act(() => hook.result.current.take([taggedMp3(), file('b.pdf', 'application/pdf')]));
    const audio = batches[0].sortByAccept!.audio![0];
    expect(audio.album).toMatchObject({ artist: 'Ensemble', title: 'Scale' });
    expect(audio.album!.coverUrl).toMatch(/^blob:/);
    expect(made).toHaveLength(3);
    act(() => hook.result.current.clear());
    expect(revoked.sort()).toEqual([...made].sort());
  });

  it('an audio file without tags gets empty album fields', async () => {
    const { hook, batches } = chooser();
    await act(() => hook.result.current.take([file('tone.wav', 'audio/wav', 'RIFF....WAVE')]));
    expect(batches[0].files[0].album).toEqual({ coverUrl: '', artist: '', name: '', title: '', year: '' });
  });

  it('a video that never loads does not hold the batch up', async () => {
    vi.useFakeTimers();
    const { hook, batches } = chooser();
    let done = false;
    act(() => void hook.result.current.take([file('clip.webm', 'video/webm')]).then(() => (done = true)));
    expect(hook.result.current.isLoading).toBe(true);
    await act(() => vi.advanceTimersByTimeAsync(6000));
    expect(done).toBe(true);
    expect(batches[0].files[0].previewUrl).toBe('');
    expect(hook.result.current.isLoading).toBe(false);
  });

  it('pastes: one batch per paste however often it was asked to listen; a text paste changes nothing', async () => {
    const { hook, batches } = chooser();
    for (let i = 0; i < 3; i++) {
      act(() => hook.result.current.copyFromClipboard());
      hook.rerender();
    }
    const paste = (items: File[], textOnly = false) => {
      const event = new Event('paste') as ClipboardEvent;
      Object.defineProperty(event, 'clipboardData', { value: { files: textOnly ? [] : items } });
      act(() => void window.dispatchEvent(event));
    };
    paste([], true);
    expect(hook.result.current.isLoading).toBe(false);
    paste([file('a.txt', 'text/plain')]);
    await waitFor(() => expect(batches).toHaveLength(1));
    expect(batches[0].files).toHaveLength(1);
    hook.unmount();
    paste([file('b.txt', 'text/plain')]);
    await new Promise((r) => setTimeout(r, 20));
    expect(batches).toHaveLength(1);
  });
});
