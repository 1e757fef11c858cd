import { act, fireEvent, render, renderHook, waitFor } from '@testing-library/react';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import Image from '../image';
import Canvas from '.';
import { arrowHead, containedSize, cropOutputSize, distance, toBitmapPoint } from './geometry';
import { createSnapshotHistory } from './history';

describe('canvas geometry', () => {
  it.each([
    // pointer, canvas corner, natural size, shown size, bitmap point
    [{ x: 100, y: 50 }, { x: 0, y: 0 }, [4000, 3000], [800, 600], { x: 500, y: 250 }],
    [{ x: 260, y: 140 }, { x: 60, y: 40 }, [4000, 3000], [800, 600], { x: 1000, y: 500 }],
    [{ x: 30, y: 30 }, { x: 10, y: 10 }, [320, 240], [640, 480], { x: 10, y: 10 }],
    [{ x: 5, y: 7 }, { x: 0, y: 0 }, [100, 100], [100, 100], { x: 5, y: 7 }],
  ])('pointer %o over a canvas at %o (%o shown at %o) is bitmap point %o', (pointer, corner, [nw, nh], [cw, ch], expected) => {
    const p = toBitmapPoint(pointer, corner, { naturalWidth: nw, naturalHeight: nh, containedWidth: cw, containedHeight: ch });
    expect(p.x).toBeCloseTo(expected.x);
    expect(p.y).toBeCloseTo(expected.y);
  });

  it('an arrow head lies on a circle of twice the width round the tip, its first corner ahead', () => {
    const tip = { x: 300, y: 200 };
    const head = arrowHead({ x: 100, y: 200 }, tip, 30);
    for (const corner of head) expect(distance(corner, tip)).toBeCloseTo(60);
    expect(head[0].x).toBeCloseTo(360);
    expect(head[0].y).toBeCloseTo(200);
    // the other two a third of a turn apart, mirrored about the shaft
    expect(head[1].x).toBeCloseTo(head[2].x);
    expect(head[1].y).toBeCloseTo(400 - head[2].y);
  });

  it.each([
    [{ width: 240.4, height: 179.6 }, { width: 240, height: 180 }],
    [{ width: 0.2, height: 10 }, { width: 1, height: 10 }],
    [{ width: Number.NaN, height: 3000 }, { width: 1, height: 3000 }],
  ])('a crop box of %o encodes as %o', (box, out) => {
    expect(cropOutputSize(box)).toEqual(out);
  });

  it.each([
    [{ width: 400, height: 300 }, { width: 800, height: 800 }, { width: 800, height: 600 }],
    [{ width: 300, height: 600 }, { width: 1000, height: 500 }, { width: 250, height: 500 }],
    [{ width: 0, height: 0 }, { width: 100, height: 100 }, { width: 0, height: 0 }],
  ])('a picture of %o fitted into %o is shown at %o', (natural, box, shown) => {
    expect(containedSize(natural, box)).toEqual(shown);
  });
});

describe('undo history', () => {
  it('undo and redo swap the present canvas between the lists; a new step drops what could be redone', () => {
    const h = createSnapshotHistory();
    expect(h.undo('empty')).toBeNull();
    h.push('empty'); // stroke 1 starts on the empty canvas
    expect(h.undo('one')).toBe('empty');
    expect(h.redo('empty')).toBe('one');
    h.push('one'); // stroke 2
    expect(h.undo('two')).toBe('one');
    h.clearRedo();
    h.push('one'); // stroke 3
    expect(h.redoLength).toBe(0);
    expect(h.redo('three')).toBeNull();
    expect(h.undo('three')).toBe('one');
    expect(h.undo('one')).toBe('empty');
    expect(h.undoLength).toBe(0);
  });

  it('keeps at most the set number of steps, forgetting the oldest', () => {
    const h = createSnapshotHistory({ maxCount: 3, maxChars: 1e9 });
    for (let i = 0; i < 10; i++) h.push(`s${i}`);
    expect(h.undoLength).toBe(3);
    expect([h.undo('x'), h.undo('x'), h.undo('x'), h.undo('x')]).toEqual(['s9', 's8', 's7', null]);
    expect(h.redoLength).toBe(3);
  });

  it('keeps both lists under the weight limit, the newest step always kept', () => {
    const h = createSnapshotHistory({ maxCount: 100, maxChars: 1000 });
    const big = (c: string) => c.repeat(400);
    h.push(big('a'));
    h.push(big('b'));
    h.undo(big('c')); // redo holds c, undo holds a: 800
    h.push(big('d')); // 1200 > 1000: the redo step goes first
    expect(h.size).toBeLessThanOrEqual(1000);
    expect(h.redoLength).toBe(0);
    expect(h.undoLength).toBe(2);
    h.push('e'.repeat(5000)); // heavier than the limit alone: kept, everything older forgotten
    expect(h.undoLength).toBe(1);
    expect(h.undo('now')).toBe('e'.repeat(5000));
    h.clear();
    expect(h.size).toBe(0);
  });
});

type Call = [string, ...unknown[]];

/** A 2D context that records what is drawn, since jsdom draws nothing. */
function recordingContext(calls: Call[]) {
  const record = (name: string) => (...args: unknown[]) => void calls.push([name, ...args]);
  const ctx: Record<string, unknown> = {};
  for (const name of ['clearRect', 'drawImage', 'beginPath', 'moveTo', 'lineTo', 'stroke', 'fill', 'closePath', 'arc', 'strokeRect'])
    ctx[name] = record(name);
  return new Proxy(ctx, {
    set(target, key, value) {
      calls.push([`set ${String(key)}`, value]);
      target[key as string] = value;
      return true;
    },
  });
}

describe('drawing surface', () => {
  let calls: Call[];
  beforeEach(() => {
    calls = [];
    vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockImplementation(function (this: HTMLCanvasElement) {
      const ctx = recordingContext(calls) as unknown as CanvasRenderingContext2D;
      (ctx as { canvas: HTMLCanvasElement }).canvas = this;
      return ctx;
    } as never);
    vi.spyOn(HTMLCanvasElement.prototype, 'toDataURL').mockReturnValue('data:image/png;base64,');
    vi.spyOn(HTMLCanvasElement.prototype, 'getBoundingClientRect').mockReturnValue({ left: 100, top: 50, width: 800, height: 600, right: 900, bottom: 650, x: 100, y: 50, toJSON: () => ({}) });
  });
  afterEach(() => vi.restoreAllMocks());

  const size = { naturalWidth: 4000, naturalHeight: 3000, containedWidth: 800, containedHeight: 600 };

  function mount() {
    const hook = renderHook(() => Canvas.useDraw({ imageUrl: 'blob:picture', onClose: () => {}, getResult: () => {} }));
    const view = render(<Canvas.Draw {...hook.result.current.drawCanvas} size={size} />);
    const canvas = view.getByTestId('draw-canvas') as HTMLCanvasElement;
    return { hook, view, canvas };
  }
  const painted = () => calls.filter(([name]) => name === 'lineTo' || name === 'arc' || name === 'strokeRect');

  it('draws in the bitmap pixels of the full-size picture, at the chosen width', () => {
    const { canvas } = mount();
    expect([canvas.width, canvas.height]).toEqual([4000, 3000]);
    expect(canvas.style.width).toBe('800px');
    fireEvent.mouseDown(canvas, { button: 0, clientX: 200, clientY: 150 });
    fireEvent.mouseMove(canvas, { buttons: 1, clientX: 300, clientY: 250 });
    expect(calls).toContainEqual(['set lineWidth', 12]);
    expect(calls).toContainEqual(['moveTo', 500, 500]);
    expect(calls).toContainEqual(['lineTo', 1000, 1000]);
  });

  it('a stroke released outside the canvas is over: coming back with the button up draws nothing', () => {
    const { canvas, hook } = mount();
    fireEvent.mouseDown(canvas, { button: 0, clientX: 200, clientY: 150 });
    fireEvent.mouseMove(canvas, { buttons: 1, clientX: 210, clientY: 150 });
    expect(painted()).toHaveLength(1);
    expect(hook.result.current.drawControl.undoLength).toBe(true);
    fireEvent.mouseUp(document.body);
    calls.length = 0;
    fireEvent.mouseMove(canvas, { buttons: 1, clientX: 400, clientY: 300 });
    fireEvent.mouseMove(canvas, { buttons: 0, clientX: 420, clientY: 300 });
    expect(painted()).toHaveLength(0);
  });

  it('circles are centred on the start with the dragged distance as radius', () => {
    const hook = renderHook(() => Canvas.useDraw({ imageUrl: 'blob:picture', onClose: () => {}, getResult: () => {} }));
    act(() => hook.result.current.drawControl.tool.set('circle'));
    const view = render(<Canvas.Draw {...hook.result.current.drawCanvas} size={size} />);
    const canvas = view.getByTestId('draw-canvas');
    fireEvent.mouseDown(canvas, { button: 0, clientX: 200, clientY: 150 });
    fireEvent.mouseMove(canvas, { buttons: 1, clientX: 220, clientY: 150 }); // 20 screen px = 100 bitmap px
    const arc = calls.find(([name]) => name === 'arc')!;
    expect(arc.slice(1, 4)).toEqual([500, 500, 100]);
  });

  it('cancelling empties both lists but keeps the tool, colour and width for the next drawing', () => {
    const onClose = vi.fn();
    const hook = renderHook(() => Canvas.useDraw({ imageUrl: 'blob:picture', onClose, getResult: () => {} }));
    act(() => {
      hook.result.current.drawControl.tool.set('arrow');
      hook.result.current.drawControl.strokeWidth.set(30);
    });
    const view = render(<Canvas.Draw {...hook.result.current.drawCanvas} size={size} />);
    fireEvent.mouseDown(view.getByTestId('draw-canvas'), { button: 0, clientX: 200, clientY: 150 });
    fireEvent.mouseUp(window);
    hook.rerender();
    expect(hook.result.current.drawControl.undoLength).toBe(true);
    act(() => hook.result.current.drawControl.onClose());
    expect(onClose).toHaveBeenCalledOnce();
    expect(hook.result.current.drawControl.undoLength).toBe(false);
    expect(hook.result.current.drawCanvas.tool).toBe('arrow');
    expect(hook.result.current.drawCanvas.strokeWidth).toBe(30);
  });
});

describe('the size a picture item reports for drawing over it', () => {
  afterEach(() => vi.restoreAllMocks());

  it.each([
    // fit, natural size, box, reported shown size
    ['contain', [400, 300], [800, 300], [400, 300]],
    ['contain', [300, 600], [1000, 500], [250, 500]],
    ['contain', [4000, 3000], [800, 800], [800, 600]],
    ['cover', [400, 200], [300, 300], [300, 150]],
  ] as const)('%s: a %o picture in a %o box is shown at %o', async (objectFit, [nw, nh], [bw, bh], [sw, sh]) => {
    vi.spyOn(HTMLImageElement.prototype, 'naturalWidth', 'get').mockReturnValue(nw);
    vi.spyOn(HTMLImageElement.prototype, 'naturalHeight', 'get').mockReturnValue(nh);
    vi.spyOn(HTMLElement.prototype, 'clientWidth', 'get').mockReturnValue(bw);
    vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockReturnValue(bh);
    const getSize = vi.fn();
    const view = render(
      <QueryClientProvider client={new QueryClient()}>
        <Image url="data:image/png;base64,AAAA" objectFit={objectFit} width="100%" height="100%" getSize={getSize} />
      </QueryClientProvider>,
    );
    const img = await waitFor(() => view.container.querySelector('img')!);
    fireEvent.load(img);
    expect(getSize).toHaveBeenLastCalledWith({ naturalWidth: nw, naturalHeight: nh, containedWidth: sw, containedHeight: sh });
  });
});
