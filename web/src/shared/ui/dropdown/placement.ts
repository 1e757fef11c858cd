export const EDGE = 12;

export type Placement = { top: number; left: number };

/** Where a popup of the given size goes, anchored at a point, kept inside the window. */
export function placePopup({
  anchor,
  size,
  viewport,
  reverseX,
  reverseY,
}: {
  anchor: { x: number; y: number };
  size: { width: number; height: number } | null;
  viewport: { width: number; height: number };
  reverseX?: boolean;
  reverseY?: boolean;
}): Placement {
  if (!size) return { top: anchor.y, left: anchor.x };
  const { width, height } = size;

  let top: number;
  if (reverseY) {
    top = anchor.y - height;
    if (top < 0) top = EDGE;
  } else {
    top = anchor.y;
    if (top + height > viewport.height) top = viewport.height - height - EDGE;
  }

  let left: number;
  if (reverseX) {
    left = anchor.x - width;
    if (left < 0) left = EDGE;
  } else {
    left = anchor.x;
    if (left + width > viewport.width) left = viewport.width - width - EDGE;
  }
  return { top, left };
}
