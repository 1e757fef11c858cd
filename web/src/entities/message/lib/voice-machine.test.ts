import { voiceStep, type VoiceAction, type VoiceEvent, type VoiceGesture } from './voice-machine';

/** Runs the actions from rest; the gesture at the end and every event told on the way. */
function run(actions: VoiceAction[]) {
  let gesture: VoiceGesture = 'idle';
  const events: VoiceEvent[] = [];
  const flags: string[] = [];
  for (const a of actions) {
    const step = voiceStep(gesture, a);
    gesture = step.gesture;
    if (step.event !== undefined) events.push(step.event);
    if (step.startTimer) flags.push('timer');
    if (step.refused) flags.push('refused');
  }
  return { gesture, events, flags };
}

const press: VoiceAction = { type: 'press' };
const granted: VoiceAction = { type: 'granted' };
const held: VoiceAction = { type: 'held' };
const onMic: VoiceAction = { type: 'release', onMic: true, height: 20 };
const up = (height: number): VoiceAction => ({ type: 'release', onMic: false, height });

describe('the voice button', () => {
  it.each<[string, VoiceAction[], VoiceGesture, VoiceEvent[], string[]]>([
    ['a press shorter than the hold records nothing', [press, granted, onMic, held], 'idle', [], ['timer']],
    ['let go before the microphone answered', [press, onMic, granted, held], 'idle', [], []],
    ['microphone refused', [press, { type: 'refused' }], 'idle', [], ['refused']],
    ['held, then let go on the microphone: sent', [press, granted, held, onMic], 'idle', ['start', 'send'], ['timer']],
    ['let go above the lock: recording goes on', [press, granted, held, up(131)], 'locked', ['start'], ['timer']],
    ['let go exactly at the lock: dropped', [press, granted, held, up(130)], 'idle', ['start', null], ['timer']],
    ['let go low beside the microphone: dropped', [press, granted, held, up(40)], 'idle', ['start', null], ['timer']],
    ['locked, then stop: held for listening', [press, granted, held, up(200), { type: 'stop' }], 'idle', ['start', 'stop'], ['timer']],
    ['locked, then delete: dropped', [press, granted, held, up(200), { type: 'remove' }], 'idle', ['start', null], ['timer']],
    ['a second press while recording changes nothing', [press, granted, held, press], 'recording', ['start'], ['timer']],
    ['a late timer after a reset starts nothing', [press, granted, { type: 'reset' }, held], 'idle', [], ['timer']],
  ])('%s', (_, actions, gesture, events, flags) => {
    expect(run(actions)).toEqual({ gesture, events, flags });
  });
});
