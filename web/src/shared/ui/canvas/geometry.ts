export type Point = { x: number; y: number };
export type PictureSize = { naturalWidth: number; naturalHeight: number; containedWidth: number; containedHeight: number };

/** A pointer position on the shown canvas, in the pixels of its full-size bitmap. */
export function toBitmapPoint(pointer: Point, canvasLeftTop: Point, size: PictureSize): Point {
  const sx = size.containedWidth ? size.naturalWidth / size.containedWidth : 1;
  const sy = size.containedHeight ? size.naturalHeight / size.containedHeight : 1;
  return { x: (pointer.x - canvasLeftTop.x) * sx, y: (pointer.y - canvasLeftTop.y) * sy };
}

/** The three corners of an arrow's head: on a circle of twice the stroke width round the tip, the first pointing away from the start. */
export function arrowHead(start: Point, tip: Point, strokeWidth: number): [Point, Point, Point] {
  const r = 2 * strokeWidth;
  const angle = Math.atan2(tip.y - start.y, tip.x - start.x);
  const corner = (turn: number): Point => ({ x: tip.x + r * Math.cos(angle + turn), y: tip.y + r * Math.sin(angle + turn) });
  return [corner(0), corner((2 * Math.PI) / 3), corner((4 * Math.PI) / 3)];
}

export function distance(a: Point, b: Point): number {
  return Math.hypot(b.x - a.x, b.y - a.y);
}

/** The rectangle with `a` and `b` as opposite corners, in either order. */
export function rectBetween(a: Point, b: Point) {
  return { x: Math.min(a.x, b.x), y: Math.min(a.y, b.y), width: Math.abs(b.x - a.x), height: Math.abs(b.y - a.y) };
}

/**
 * The whole-pixel size of the picture a crop produces. The cropper reports its box in fractional picture pixels;
 * the encoded picture is that box rounded, and never empty.
 */
export function cropOutputSize(box: { width: number; height: number }): { width: number; height: number } {
  const whole = (v: number) => (Number.isFinite(v) ? Math.max(1, Math.round(v)) : 1);
  return { width: whole(box.width), height: whole(box.height) };
}

/** The size at which a picture is shown when fitted inside a box without cropping. */
export function containedSize(natural: { width: number; height: number }, box: { width: number; height: number }) {
  if (!natural.width || !natural.height) return { width: 0, height: 0 };
  const scale = Math.min(box.width / natural.width, box.height / natural.height);
  return { width: natural.width * scale, height: natural.height * scale };
}
