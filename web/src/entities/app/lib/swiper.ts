/** Which of the two step controls an item at `index` of `count` shows; there is no wrap-around. */
export function stepControls(index: number, count: number) {
  return { prev: index > 0, next: index < count - 1 };
}

/** The position a request's start position comes to: inside the list, 0 for an empty or broken one. */
export function startPosition(startIndex: number, count: number) {
  if (!count || !Number.isFinite(startIndex)) return 0;
  return Math.min(Math.max(0, Math.trunc(startIndex)), count - 1);
}

/**
 * The position that is active once the item at `index` is gone: the previous item where there is one, else the next,
 * which moves up into the freed place. Null when nothing is left.
 */
export function positionAfterRemoval(index: number, count: number): number | null {
  if (count <= 1) return null;
  return index > 0 ? index - 1 : 0;
}

/** A strip end's arrow shows while the thumbnail at that end is less than half in view. */
export function stripArrows(strip: { scrollLeft: number; clientWidth: number; scrollWidth: number }, thumbWidth: number) {
  const half = thumbWidth / 2;
  return {
    left: strip.scrollLeft > half,
    right: strip.scrollLeft + strip.clientWidth < strip.scrollWidth - half,
  };
}
