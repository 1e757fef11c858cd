/** What the voice button tells the composer. */
export type VoiceEvent = 'start' | 'send' | 'stop' | 'cancel' | null;

/** The button's own gesture: asking for the microphone, holding before recording, recording, locked. */
export type VoiceGesture = 'idle' | 'asking' | 'holding' | 'recording' | 'locked';

export type VoiceAction =
  | { type: 'press' }
  | { type: 'granted' }
  | { type: 'refused' }
  | { type: 'held' }
  /** the mouse let go: on the microphone, or at `height` px above the window's bottom */
  | { type: 'release'; onMic: boolean; height: number }
  | { type: 'stop' }
  | { type: 'remove' }
  | { type: 'reset' };

export type VoiceStep = {
  gesture: VoiceGesture;
  /** an event for the composer; undefined when there is none */
  event?: VoiceEvent;
  /** start the hold timer */
  startTimer?: boolean;
  /** say that the microphone is refused */
  refused?: boolean;
};

/** How long the microphone is held before recording starts, and how high the lock is. */
export const VOICE_HOLD_MS = 400;
export const VOICE_LOCK_HEIGHT = 130;

/** The gestures of the voice button, as a pure step: a short press records nothing. */
export function voiceStep(gesture: VoiceGesture, action: VoiceAction): VoiceStep {
  switch (action.type) {
    case 'reset':
      return { gesture: 'idle' };
    case 'press':
      return gesture === 'idle' ? { gesture: 'asking' } : { gesture };
    case 'granted':
      return gesture === 'asking' ? { gesture: 'holding', startTimer: true } : { gesture };
    case 'refused':
      return gesture === 'asking' ? { gesture: 'idle', refused: true } : { gesture };
    case 'held':
      return gesture === 'holding' ? { gesture: 'recording', event: 'start' } : { gesture };
    case 'release':
      if (gesture === 'asking' || gesture === 'holding') return { gesture: 'idle' };
      if (gesture !== 'recording') return { gesture };
      if (action.onMic) return { gesture: 'idle', event: 'send' };
      if (action.height > VOICE_LOCK_HEIGHT) return { gesture: 'locked' };
      return { gesture: 'idle', event: null };
    case 'stop':
      return gesture === 'locked' ? { gesture: 'idle', event: 'stop' } : { gesture };
    case 'remove':
      return gesture === 'locked' ? { gesture: 'idle', event: null } : { gesture };
  }
}
