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

/** The width a drag to `x` gives, or null when it is nearer the page's left edge than the minimum. */
export function listWidthAt(x: number, pageLeft: number): string | null {
  const distance = Math.round(x - pageLeft);
  return distance >= MIN_LIST_WIDTH ? `${distance}px` : null;
}
