import { useZustand, type UseZustandTypes } from '@/shared/lib/store';
import type { AudioForPlayer, AudioKind, AudioListItem } from './types';

type Store = {
  currentlyPlaying: AudioForPlayer | null;
  list: AudioListItem[];
  type: AudioKind | null;
  repeatList: boolean;
  /** addresses of tracks the engine could not decode in this page */
  failed: string[];
  /** a playlist entry whose bytes are being fetched before it becomes the current track */
  pending: AudioListItem | null;
};

/** What plays in this window; never persisted, so nothing plays when a page starts. */
export const audioStore = useZustand<Store>({
  keys: ['currentlyPlaying', 'list', 'type', 'repeatList', 'failed', 'pending'],
  default: { list: [], repeatList: false, failed: [] },
});

export type AudioStoreTypes = UseZustandTypes.StoreTypes<Store>;
