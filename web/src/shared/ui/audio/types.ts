/** The track the page's one sound engine plays, as the bar and the dialog show it. */
export type AudioForPlayer = {
  /** the file's server path (same as `apiUrl`) */
  id: string;
  /** an item is the current track when its address equals this */
  apiUrl: string;
  /** the playable address returned by the media fetch */
  src: string;
  name: string;
  authorName: string;
  description: string;
  chatId?: number;
  /** the file's id, by which the track is found in the playlist */
  searchId?: number;
  currentSec?: number;
  currentTime?: string;
  duration?: string;
};

/** A chat's audio file as the backend lists it. */
export type AudioListItem = { id: number; url: string; name: string; chat_id: number };

export type AudioKind = 'audios' | 'voices';

/** What a media item inside a message bubble hands to the bubble's menu. */
export type DownloadSlot = { fileType: 'audios' | 'images' | 'videos' | 'documents'; callback: () => void };

export type BarControl = 'rate' | 'volume' | 'repeat' | 'time' | 'close';
