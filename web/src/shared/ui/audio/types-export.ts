export type { AudioForPlayer, AudioListItem, AudioKind, DownloadSlot, BarControl } from './types';
export type { AudioProps } from './audio';
export type { VoiceProps } from './voice';
export type { PlayerProps } from './player';
