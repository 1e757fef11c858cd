import { useCallback, useMemo, useRef, useState, type RefObject } from 'react';
import { useEasyState, type EasyState } from '@/shared/hooks/use-easy-state';
import { createSnapshotHistory } from './history';

export type Tool = 'pencil' | 'rect' | 'circle' | 'arrow';
export type DrawResult = { url: string; file: globalThis.File };

export type UseDrawOptions = {
  imageUrl: string;
  onClose: () => void;
  getResult: (result: DrawResult) => void;
};

export type DrawCanvasProps = {
  ref: RefObject<HTMLCanvasElement | null>;
  color: string;
  tool: Tool;
  strokeWidth: number;
  pushToUndoList: () => void;
  clearRedoList: () => void;
  /** true while an undo or redo is being painted; a stroke waits for it */
  busy: () => boolean;
};

export type DrawControlProps = {
  ref: RefObject<HTMLCanvasElement | null>;
  color: EasyState<string>;
  tool: EasyState<Tool>;
  strokeWidth: EasyState<number>;
  undo: () => void;
  redo: () => void;
  undoLength: boolean;
  redoLength: boolean;
  imageUrl: string;
  onClose: () => void;
  getResult: () => void;
};

export function loadImage(src: string): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const img = new Image();
    img.onload = () => resolve(img);
    img.onerror = () => reject(new Error('the picture could not be loaded'));
    img.src = src;
  });
}

function paintSnapshot(canvas: HTMLCanvasElement, snapshot: string) {
  return loadImage(snapshot).then((img) => {
    const ctx = canvas.getContext('2d');
    if (!ctx) return;
    ctx.clearRect(0, 0, canvas.width, canvas.height);
    ctx.drawImage(img, 0, 0);
  });
}

/** The marks laid over the picture and flattened onto it as a JPEG. */
export async function flatten(canvas: HTMLCanvasElement, imageUrl: string): Promise<DrawResult | null> {
  const picture = await loadImage(imageUrl).catch(() => null);
  if (!picture) return null;
  const out = document.createElement('canvas');
  out.width = canvas.width;
  out.height = canvas.height;
  const ctx = out.getContext('2d');
  if (!ctx) return null;
  ctx.drawImage(picture, 0, 0);
  ctx.drawImage(canvas, 0, 0);
  const blob = await new Promise<Blob | null>((resolve) => out.toBlob(resolve, 'image/jpeg'));
  if (!blob || !blob.size) return null;
  const file = new globalThis.File([blob], 'image.jpg', { type: 'image/jpeg' });
  return { url: URL.createObjectURL(blob), file };
}

/** The drawing state shared by the surface and its toolbar. Tool, colour and width outlive one drawing. */
export function useDraw({ imageUrl, onClose, getResult }: UseDrawOptions) {
  const ref = useRef<HTMLCanvasElement | null>(null);
  const color = useEasyState('black');
  const tool = useEasyState<Tool>('pencil');
  const strokeWidth = useEasyState(12);
  const history = useMemo(() => createSnapshotHistory(), []);
  const [lengths, setLengths] = useState({ undo: 0, redo: 0 });
  const sync = useCallback(() => setLengths({ undo: history.undoLength, redo: history.redoLength }), [history]);

  // undo and redo paint asynchronously; the next one starts from the canvas the previous one left
  const chain = useRef<Promise<void>>(Promise.resolve());
  const pending = useRef(0);
  const step = useCallback(
    (which: 'undo' | 'redo') => {
      pending.current += 1;
      chain.current = chain.current
        .then(async () => {
          const canvas = ref.current;
          if (!canvas) return;
          const snapshot = which === 'undo' ? history.undo(canvas.toDataURL()) : history.redo(canvas.toDataURL());
          sync();
          if (snapshot) await paintSnapshot(canvas, snapshot);
        })
        .catch(() => {})
        .finally(() => {
          pending.current -= 1;
        });
    },
    [history, sync],
  );

  const pushToUndoList = useCallback(() => {
    if (!ref.current) return;
    history.push(ref.current.toDataURL());
    sync();
  }, [history, sync]);
  const clearRedoList = useCallback(() => {
    history.clearRedo();
    sync();
  }, [history, sync]);
  const reset = useCallback(() => {
    history.clear();
    sync();
  }, [history, sync]);

  const finishing = useRef(false);
  const finish = useCallback(async () => {
    const canvas = ref.current;
    if (!canvas || !imageUrl || finishing.current) return;
    finishing.current = true;
    try {
      await chain.current;
      const result = await flatten(canvas, imageUrl);
      if (!result) return;
      reset();
      getResult(result);
    } finally {
      finishing.current = false;
    }
  }, [imageUrl, getResult, reset]);

  const drawCanvas: DrawCanvasProps = {
    ref,
    color: color.value,
    tool: tool.value,
    strokeWidth: strokeWidth.value,
    pushToUndoList,
    clearRedoList,
    busy: () => pending.current > 0,
  };
  const drawControl: DrawControlProps = {
    ref,
    color,
    tool,
    strokeWidth,
    undo: () => step('undo'),
    redo: () => step('redo'),
    undoLength: lengths.undo > 0,
    redoLength: lengths.redo > 0,
    imageUrl,
    onClose: () => {
      reset();
      onClose();
    },
    getResult: () => void finish(),
  };
  return { drawCanvas, drawControl };
}
