import { act, render, renderHook } from '@testing-library/react';
import { useState } from 'react';
import { useStyles } from './use-styles';
import { scrollHelpers } from './use-scroll';
import { useCallbackRef } from './use-callback-ref';
import { useWindowMouseClick } from './use-window-mouse-click';
import { useAudioRecorder } from './use-audio-recorder';
import { useSize } from './use-size';

describe('useStyles', () => {
  const styles = { card: 'card_x1', active: 'active_x2' };
  it.each([
    [{}, 'card_x1'],
    [{ active: true }, 'card_x1 active_x2'],
    [{ active: 0, raw: 'yes' }, 'card_x1 raw'],
  ])('%j', (flags, out) => {
    expect(useStyles(styles, 'card', flags)).toBe(out);
  });
});

describe('scroll helpers', () => {
  const box = (scrollTop: number, scrollHeight: number, clientHeight: number) => {
    const el = document.createElement('div');
    Object.defineProperties(el, {
      scrollTop: { value: scrollTop },
      scrollHeight: { value: scrollHeight },
      clientHeight: { value: clientHeight },
    });
    return el;
  };

  it.each([
    [10.7, 500, 200, { top: 10, bottom: 289, left: 0, right: 0 }],
    [-3, 100, 200, { top: 0, bottom: 0, left: 0, right: 0 }],
  ])('position of top %d', (top, height, visible, out) => {
    expect(scrollHelpers.getScrollPosition({ current: box(top, height, visible) })).toEqual(out);
  });

  it('does nothing without an element or when not enabled', () => {
    expect(scrollHelpers.getScrollPosition({ current: null })).toBeUndefined();
    const el = box(0, 500, 100);
    el.scrollTo = vi.fn();
    el.scrollIntoView = vi.fn();
    scrollHelpers.scrollBottom({ ref: { current: el } });
    scrollHelpers.executeScrollToElement({ ref: { current: el }, enable: false });
    expect(el.scrollTo).not.toHaveBeenCalled();
    expect(el.scrollIntoView).not.toHaveBeenCalled();
    scrollHelpers.scrollBottom({ ref: { current: el }, enable: true, smooth: true });
    scrollHelpers.executeScrollToElement({ ref: { current: el } });
    expect(el.scrollTo).toHaveBeenCalledWith({ top: 500, behavior: 'smooth' });
    expect(el.scrollIntoView).toHaveBeenCalledWith({ behavior: 'auto', block: 'end', inline: 'nearest' });
  });
});

describe('element hooks', () => {
  it('useCallbackRef reports the element after mounting and when it changes', () => {
    const seen: (string | null)[] = [];
    let swap!: () => void;
    const View = () => {
      const [second, setSecond] = useState(false);
      swap = () => setSecond(true);
      const ref = useCallbackRef((el) => seen.push(el?.id ?? null));
      return second ? <span id="b" ref={ref} /> : <p id="a" ref={ref} />;
    };
    render(<View />);
    act(() => swap());
    expect(seen.filter((s) => s !== null)).toEqual(['a', 'b']);
  });

  it('useWindowMouseClick follows its event kind only while enabled', () => {
    const { result, rerender } = renderHook(({ disabled }) => useWindowMouseClick('click', disabled), {
      initialProps: { disabled: false },
    });
    act(() => void window.dispatchEvent(new MouseEvent('click', { clientX: 5, clientY: 7 })));
    act(() => void window.dispatchEvent(new MouseEvent('contextmenu', { clientX: 1, clientY: 1 })));
    expect(result.current).toEqual({ x: 5, y: 7 });
    rerender({ disabled: true });
    act(() => void window.dispatchEvent(new MouseEvent('click', { clientX: 9, clientY: 9 })));
    expect(result.current).toEqual({ x: 5, y: 7 });
  });

  it("useSize follows the element's own size, which may change after the window's resize event", () => {
    const observers: (() => void)[] = [];
    vi.stubGlobal(
      'ResizeObserver',
      class {
        constructor(private readonly report: () => void) {}
        observe() {
          observers.push(this.report);
        }
        disconnect() {
          observers.splice(observers.indexOf(this.report), 1);
        }
      },
    );
    const el = document.createElement('div');
    let width = 408;
    Object.defineProperties(el, { offsetWidth: { get: () => width }, offsetHeight: { get: () => 300 } });
    const ref = { current: el };
    const { result, unmount } = renderHook(() => useSize(ref));
    expect(result.current).toEqual({ width: 408, height: 300 });
    // the window has widened, the panes beside the element have not followed yet
    act(() => void window.dispatchEvent(new Event('resize')));
    width = 557;
    act(() => observers.forEach((report) => report()));
    expect(result.current).toEqual({ width: 557, height: 300 });
    unmount();
    expect(observers).toEqual([]);
    vi.unstubAllGlobals();
  });
});

describe('useAudioRecorder', () => {
  const track = { stop: vi.fn() };
  const stream = { getAudioTracks: () => [track] } as unknown as MediaStream;

  class FakeRecorder {
    static last: FakeRecorder;
    state: 'inactive' | 'recording' = 'inactive';
    ondataavailable: ((e: { data: Blob }) => void) | null = null;
    onstop: (() => void) | null = null;
    constructor(readonly stream: MediaStream) {
      FakeRecorder.last = this;
    }
    start() {
      this.state = 'recording';
    }
    stop() {
      this.state = 'inactive';
      this.ondataavailable?.({ data: new Blob(['voice']) });
      this.onstop?.();
    }
  }

  beforeEach(() => {
    vi.useFakeTimers();
    track.stop.mockClear();
    vi.stubGlobal('MediaRecorder', FakeRecorder);
    Object.defineProperty(navigator, 'mediaDevices', { configurable: true, value: { getUserMedia: vi.fn(async () => stream) } });
    let n = 0;
    URL.createObjectURL = vi.fn(() => `blob:local/${++n}`);
    URL.revokeObjectURL = vi.fn();
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.unstubAllGlobals();
  });

  const start = async () => {
    const hook = renderHook(() => useAudioRecorder());
    await act(() => hook.result.current.startRecording());
    return hook;
  };

  it('counts up to five minutes and keeps recording, then saves a voice part', async () => {
    const { result } = await start();
    expect(result.current.recorderState.initRecording).toBe(true);
    act(() => vi.advanceTimersByTime(61_000));
    expect([result.current.recorderState.recordingMinutes, result.current.recorderState.recordingSeconds]).toEqual([1, 1]);
    act(() => vi.advanceTimersByTime(600_000));
    expect([result.current.recorderState.recordingMinutes, result.current.recorderState.recordingSeconds]).toEqual([5, 0]);
    expect(FakeRecorder.last.state).toBe('recording');
    act(() => result.current.saveRecording());
    const { formData, audio, initRecording } = result.current.recorderState;
    expect(initRecording).toBe(false);
    expect(audio).toBe('blob:local/1');
    expect((formData!.get('files[voices][]') as File).name).toMatch(/^\d+\.wav$/);
    expect(track.stop).toHaveBeenCalled();
  });

  it('cancel drops the recording and releases the microphone', async () => {
    const { result } = await start();
    act(() => result.current.cancelRecording());
    expect(result.current.recorderState).toMatchObject({ initRecording: false, audio: null, formData: null });
    expect(track.stop).toHaveBeenCalled();
  });

  it('unmounted before the microphone answers, it lets the microphone go at once', async () => {
    let answer!: (s: MediaStream) => void;
    (navigator.mediaDevices.getUserMedia as ReturnType<typeof vi.fn>).mockImplementationOnce(() => new Promise((r) => (answer = r)));
    const hook = renderHook(() => useAudioRecorder());
    let started!: Promise<void>;
    act(() => {
      started = hook.result.current.startRecording();
    });
    hook.unmount();
    answer(stream);
    await started;
    expect(track.stop).toHaveBeenCalled();
  });

  it('gives back the local address of a recording once a newer one replaces it and when it goes away', async () => {
    const { result, unmount } = await start();
    act(() => result.current.saveRecording());
    expect(result.current.recorderState.audio).toBe('blob:local/1');
    await act(() => result.current.startRecording());
    act(() => result.current.saveRecording());
    expect(result.current.recorderState.audio).toBe('blob:local/2');
    expect(vi.mocked(URL.revokeObjectURL).mock.calls).toEqual([['blob:local/1']]);
    unmount();
    expect(vi.mocked(URL.revokeObjectURL).mock.calls).toEqual([['blob:local/1'], ['blob:local/2']]);
  });

  it('a refused microphone leaves it idle', async () => {
    (navigator.mediaDevices.getUserMedia as ReturnType<typeof vi.fn>).mockRejectedValueOnce(new Error('denied'));
    const log = vi.spyOn(console, 'log').mockImplementation(() => {});
    const { result } = await start();
    expect(result.current.recorderState.initRecording).toBe(false);
    expect(log).toHaveBeenCalled();
  });
});
