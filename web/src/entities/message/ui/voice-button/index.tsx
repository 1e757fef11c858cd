import cn from 'classnames';
import { useCallback, useEffect, useRef, useState } from 'react';
import { createPortal } from 'react-dom';
import Icons from '@/shared/ui/icons';
import Notification from '@/shared/ui/notification';
import {
  VOICE_HOLD_MS,
  VOICE_LOCK_HEIGHT,
  voiceStep,
  type VoiceAction,
  type VoiceEvent,
  type VoiceGesture,
} from '../../lib/voice-machine';
import styles from './voice-button.module.css';

export type VoiceButtonProps = {
  getEvents: (event: VoiceEvent) => void;
  /** the recorder is recording */
  initRecord: boolean;
};

async function askMicrophone(): Promise<boolean> {
  try {
    const stream = await navigator.mediaDevices.getUserMedia({ audio: true });
    stream.getTracks().forEach((t) => t.stop());
    return true;
  } catch {
    return false;
  }
}

/** The microphone: hold to record, let go on it to send, above the lock to keep recording hands-free. */
export function VoiceButton({ getEvents, initRecord }: VoiceButtonProps) {
  const [gesture, setGesture] = useState<VoiceGesture>('idle');
  const current = useRef<VoiceGesture>('idle');
  const [lift, setLift] = useState(0);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const mic = useRef<HTMLButtonElement>(null);
  const notify = Notification.use();
  const events = useRef(getEvents);
  events.current = getEvents;

  const dispatch = useCallback(
    (action: VoiceAction) => {
      const step = voiceStep(current.current, action);
      current.current = step.gesture;
      setGesture(step.gesture);
      if (step.gesture !== 'holding') clearTimeout(timer.current);
      if (step.startTimer) timer.current = setTimeout(() => dispatch({ type: 'held' }), VOICE_HOLD_MS);
      if (step.refused) notify.error({ title: 'Доступ к микрофону запрещен' });
      if (step.gesture !== 'recording') setLift(0);
      if (step.event !== undefined) events.current(step.event);
    },
    [notify],
  );

  useEffect(() => () => clearTimeout(timer.current), []);

  // the recording ended from outside (another chat, a drop): the gesture ends with it
  const wasRecording = useRef(false);
  useEffect(() => {
    if (wasRecording.current && !initRecord && (current.current === 'recording' || current.current === 'locked')) {
      dispatch({ type: 'reset' });
    }
    wasRecording.current = initRecord;
  }, [initRecord, dispatch]);

  const pressing = gesture === 'asking' || gesture === 'holding' || gesture === 'recording';
  useEffect(() => {
    if (!pressing) return;
    const heightOf = (e: MouseEvent) => window.innerHeight - e.clientY;
    const up = (e: MouseEvent) => {
      if (e.button !== 0) return;
      const box = mic.current?.getBoundingClientRect();
      const onMic = !!box && e.clientX >= box.left && e.clientX <= box.right && e.clientY >= box.top && e.clientY <= box.bottom;
      dispatch({ type: 'release', onMic, height: heightOf(e) });
    };
    const move = (e: MouseEvent) => {
      if (current.current === 'recording') setLift(heightOf(e));
    };
    window.addEventListener('mouseup', up);
    window.addEventListener('mousemove', move);
    return () => {
      window.removeEventListener('mouseup', up);
      window.removeEventListener('mousemove', move);
    };
  }, [pressing, dispatch]);

  const press = (e: React.MouseEvent) => {
    if (e.button !== 0 || current.current !== 'idle') return;
    e.preventDefault();
    dispatch({ type: 'press' });
    void askMicrophone().then((ok) => dispatch({ type: ok ? 'granted' : 'refused' }));
  };

  const recording = gesture === 'recording';
  const locked = gesture === 'locked';
  const above = lift > VOICE_LOCK_HEIGHT;
  return (
    <div className={styles.wrapper}>
      {locked && (
        <div className={styles.panel} data-testid="voice-locked">
          <button type="button" className={styles.panelButton} aria-label="Остановить запись" title="Остановить запись" onClick={() => dispatch({ type: 'stop' })}>
            <span className={styles.stop} />
          </button>
          <button type="button" className={styles.panelButton} aria-label="Удалить запись" title="Удалить запись" onClick={() => dispatch({ type: 'remove' })}>
            <Icons variant="delete" size={20} />
          </button>
        </div>
      )}
      <button
        ref={mic}
        type="button"
        className={cn(styles.mic, { [styles.recording]: recording || locked })}
        aria-label="Записать голосовое сообщение" title="Записать голосовое сообщение"
        data-testid="voice-button"
        data-gesture={gesture}
        onMouseDown={press}
      >
        {(recording || locked) && <span className={styles.ring} />}
        <Icons variant={recording || locked ? 'send' : 'microphone'} />
      </button>
      {recording &&
        typeof document !== 'undefined' &&
        createPortal(
          <div className={styles.lockArea} data-testid="voice-lock-area">
            <div className={cn(styles.padlock, { [styles.padlockOn]: above })} style={{ bottom: VOICE_LOCK_HEIGHT }}>
              <span className={styles.fill} style={{ height: `${Math.min(100, (lift / VOICE_LOCK_HEIGHT) * 100)}%` }} />
              {/* the doubled box doubles the picture with it */}
              <Icons variant="lock" size={20} />
            </div>
          </div>,
          document.body,
        )}
    </div>
  );
}
