import { storage } from '@/shared/hooks/use-storage';

export const MIN_LIST_WIDTH = 375;
const DEFAULT_WIDTH = `${MIN_LIST_WIDTH}px`;

/** The stored width of the list, or 375px, which is then stored. */
export function storedListWidth(): string {
  const stored = storage.get('chat_list_width');
  if (typeof stored === 'string' && /^\d+(\.\d+)?px$/.test(stored)) return stored;
  storage.set('chat_list_width', DEFAULT_WIDTH);
  return DEFAULT_WIDTH;
}

/** What the open chat keeps beside the list: the list's style caps it at the page's width less this. */
export const MIN_RIGHT_WIDTH = 324;

/**
 * The width a drag to `x` gives, or null when it is nearer the page's left edge than the minimum.
 * A drag past the widest list the page can show gives that width: what is stored is what is shown.
 */
export function listWidthAt(x: number, pageLeft: number, pageWidth = Infinity): string | null {
  const distance = Math.round(x - pageLeft);
  if (distance < MIN_LIST_WIDTH) return null;
  const widest = Math.max(MIN_LIST_WIDTH, Math.floor(pageWidth - MIN_RIGHT_WIDTH));
  return `${Math.min(distance, widest)}px`;
}
