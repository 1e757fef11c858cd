import { timeConverter } from '@/shared/lib/helpers';
import type { AudioListItem, BarControl } from './types';

/** The ten rates of the bar: 1, 1.1, ..., 1.9, then back to 1. */
export function nextRate(rate: number): number {
  const tenths = Math.round(rate * 10);
  return tenths >= 19 || tenths < 10 ? 1 : (tenths + 1) / 10;
}

/** The speed steps of the video controls: 1, 1.5, ..., 3, then back to 1. */
export function nextVideoSpeed(speed: number): number {
  const halves = Math.round(speed * 2);
  return halves >= 6 || halves < 2 ? 1 : (halves + 1) / 2;
}

/** A press on the volume icon mutes, and from silence restores full volume (never the level before). */
export function toggledVolume(volume: number): number {
  return volume === 0 ? 1 : 0;
}

const ALL: BarControl[] = ['rate', 'volume', 'repeat', 'time', 'close'];

/** The bar's right-side elements that fit its width. */
export function barControls(width: number | undefined): BarControl[] {
  if (width === undefined || !Number.isFinite(width)) return ALL;
  if (width < 350) return ['close'];
  if (width < 370) return ['volume', 'close'];
  if (width < 390) return ['volume', 'time', 'close'];
  if (width < 410) return ['rate', 'volume', 'time', 'close'];
  return ALL;
}

/**
 * The playlist entry one after (step 1) or one before (step -1) the current track; past either end the list's
 * first entry when the list repeats, else none.
 */
export function neighbour(list: AudioListItem[], searchId: number | undefined, step: 1 | -1, repeat: boolean): AudioListItem | null {
  if (!list.length) return null;
  const at = list.findIndex((a) => a.id === searchId);
  const wanted = at < 0 ? null : list[at + step];
  if (wanted) return wanted;
  return repeat ? list[0] : null;
}

/** Position and duration as the bar and the items show them: the position rounded up, yet never past the duration shown. */
export function timeTexts(position: number, duration: number) {
  const up = Math.ceil(position);
  return { currentTime: timeConverter(duration > 0 ? Math.min(up, Math.floor(duration)) : up), duration: timeConverter(duration) };
}

/** Puts the list into a random order (a new array). */
export function shuffled<T>(list: T[], random: () => number = Math.random): T[] {
  const out = [...list];
  for (let i = out.length - 1; i > 0; i--) {
    const j = Math.floor(random() * (i + 1));
    [out[i], out[j]] = [out[j], out[i]];
  }
  return out;
}
