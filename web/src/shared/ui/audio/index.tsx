import BaseAudio from './audio';
import Voice from './voice';
import Player from './player';
import { audioStore } from './store';

const Audio = Object.assign(BaseAudio, { Voice, Player, store: audioStore });

export default Audio;
export { AudioEngine, useSoundEngine, playTrack, clearTrack, playNeighbour } from './engine';
export { default as AudioPlayerModal } from './modal';
export { audioStore } from './store';
export type { AudioStoreTypes } from './store';
export type { AudioProps } from './audio';
export type { VoiceProps } from './voice';
export type { PlayerProps } from './player';
