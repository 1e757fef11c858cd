import { useEffect, useRef, type MouseEvent } from 'react';
import { arrowHead, distance, rectBetween, toBitmapPoint, type PictureSize, type Point } from './geometry';
import type { DrawCanvasProps, Tool } from './use-draw';
import styles from './canvas.module.css';

export type DrawProps = DrawCanvasProps & { size: PictureSize };

type Stroke = { base: HTMLCanvasElement; start: Point; points: Point[]; tool: Tool; color: string; width: number };

/** Paints one shape of a stroke from the stroke's base, so the shape follows the pointer without traces. */
export function paintStroke(ctx: CanvasRenderingContext2D, stroke: Stroke, pointer: Point) {
  const { canvas } = ctx;
  ctx.clearRect(0, 0, canvas.width, canvas.height);
  ctx.drawImage(stroke.base, 0, 0);
  ctx.strokeStyle = stroke.color;
  ctx.fillStyle = stroke.color;
  ctx.lineWidth = stroke.width;
  ctx.lineCap = 'butt';
  ctx.lineJoin = 'miter';
  const { start } = stroke;
  ctx.beginPath();
  switch (stroke.tool) {
    case 'arrow': {
      ctx.moveTo(start.x, start.y);
      ctx.lineTo(pointer.x, pointer.y);
      ctx.stroke();
      const [a, b, c] = arrowHead(start, pointer, stroke.width);
      ctx.beginPath();
      ctx.moveTo(a.x, a.y);
      ctx.lineTo(b.x, b.y);
      ctx.lineTo(c.x, c.y);
      ctx.closePath();
      ctx.fill();
      break;
    }
    case 'rect': {
      const r = rectBetween(start, pointer);
      ctx.strokeRect(r.x, r.y, r.width, r.height);
      break;
    }
    case 'circle':
      ctx.arc(start.x, start.y, distance(start, pointer), 0, 2 * Math.PI);
      ctx.stroke();
      break;
    default: {
      stroke.points.push(pointer);
      ctx.lineCap = 'round';
      ctx.lineJoin = 'round';
      const [, first, ...rest] = stroke.points;
      ctx.moveTo(first.x, first.y);
      for (const p of rest) ctx.lineTo(p.x, p.y);
      ctx.stroke();
    }
  }
}

/** The drawing surface over a picture: a bitmap of the picture's own size, shown at the picture's size on screen. */
function Draw({ ref, color, tool, strokeWidth, pushToUndoList, clearRedoList, busy, size }: DrawProps) {
  const stroke = useRef<Stroke | null>(null);

  const toPoint = (e: { clientX: number; clientY: number }) => {
    const r = ref.current!.getBoundingClientRect();
    return toBitmapPoint({ x: e.clientX, y: e.clientY }, { x: r.left, y: r.top }, size);
  };

  // a release anywhere ends the stroke, so it never goes on when the pointer comes back without the button
  useEffect(() => {
    const end = () => {
      stroke.current = null;
    };
    window.addEventListener('mouseup', end);
    window.addEventListener('blur', end);
    return () => {
      window.removeEventListener('mouseup', end);
      window.removeEventListener('blur', end);
    };
  }, []);

  const down = (e: MouseEvent<HTMLCanvasElement>) => {
    const canvas = ref.current;
    if (e.button !== 0 || !canvas || busy()) return;
    e.preventDefault();
    clearRedoList();
    pushToUndoList();
    const base = document.createElement('canvas');
    base.width = canvas.width;
    base.height = canvas.height;
    base.getContext('2d')?.drawImage(canvas, 0, 0);
    const start = toPoint(e);
    stroke.current = { base, start, points: tool === 'pencil' ? [start, start] : [start], tool, color, width: strokeWidth };
  };
  const move = (e: MouseEvent<HTMLCanvasElement>) => {
    const current = stroke.current;
    if (!current) return;
    if (!(e.buttons & 1)) {
      stroke.current = null;
      return;
    }
    const ctx = ref.current?.getContext('2d');
    if (ctx) paintStroke(ctx, current, toPoint(e));
  };

  return (
    <canvas
      ref={ref}
      className={styles.surface}
      width={Math.max(1, Math.round(size.naturalWidth))}
      height={Math.max(1, Math.round(size.naturalHeight))}
      style={{ width: size.containedWidth, height: size.containedHeight }}
      onMouseDown={down}
      onMouseMove={move}
      onContextMenu={(e) => e.preventDefault()}
      data-testid="draw-canvas"
    />
  );
}

export default Draw;
