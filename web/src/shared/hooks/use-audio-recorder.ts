import { useCallback, useEffect, useRef, useState } from 'react';

export type RecorderState = {
  recordingMinutes: number;
  recordingSeconds: number;
  initRecording: boolean;
  mediaStream: MediaStream | null;
  mediaRecorder: MediaRecorder | null;
  /** Local address of the last recording. */
  audio: string | null;
  /** Its multipart body, ready to send. */
  formData: FormData | null;
};

const initialState: RecorderState = {
  recordingMinutes: 0,
  recordingSeconds: 0,
  initRecording: false,
  mediaStream: null,
  mediaRecorder: null,
  audio: null,
  formData: null,
};

const MAX_MINUTES = 5;

export function useAudioRecorder() {
  const [recorderState, setRecorderState] = useState<RecorderState>(initialState);
  const discarded = useRef(new WeakSet<MediaRecorder>());
  const mounted = useRef(true);
  // each start and each cancel is a new attempt: a microphone that answers late for an old one is let go
  const attempt = useRef(0);

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
      attempt.current += 1;
    };
  }, []);

  // A recording's local address lives until the next one replaces it or the component goes away.
  useEffect(() => {
    const audio = recorderState.audio;
    return () => {
      if (audio) URL.revokeObjectURL(audio);
    };
  }, [recorderState.audio]);

  // The counter stops at five minutes; the recording itself goes on.
  useEffect(() => {
    if (!recorderState.initRecording) return undefined;
    const id = setInterval(() => {
      setRecorderState((s) => {
        if (!s.initRecording || s.recordingMinutes >= MAX_MINUTES) return s;
        if (s.recordingSeconds < 59) return { ...s, recordingSeconds: s.recordingSeconds + 1 };
        return { ...s, recordingMinutes: s.recordingMinutes + 1, recordingSeconds: 0 };
      });
    }, 1000);
    return () => clearInterval(id);
  }, [recorderState.initRecording]);

  useEffect(() => {
    const stream = recorderState.mediaStream;
    if (!stream) return;
    const recorder = new MediaRecorder(stream);
    const chunks: Blob[] = [];
    recorder.ondataavailable = (e) => {
      if (e.data) chunks.push(e.data);
    };
    recorder.onstop = () => {
      if (discarded.current.has(recorder)) return;
      const file = new File(chunks, `${Date.now()}.wav`);
      const formData = new FormData();
      formData.append('files[voices][]', file);
      if (file.size > 0) {
        const audio = URL.createObjectURL(new Blob(chunks, { type: 'audio/ogg; codecs=opus' }));
        setRecorderState({ ...initialState, formData, audio });
      } else {
        setRecorderState(initialState);
      }
    };
    recorder.start();
    setRecorderState((s) => ({ ...s, mediaRecorder: recorder }));
  }, [recorderState.mediaStream]);

  // Releases the microphone whenever the recorder is replaced or the component goes away.
  useEffect(() => {
    const recorder = recorderState.mediaRecorder;
    return () => recorder?.stream.getAudioTracks().forEach((track) => track.stop());
  }, [recorderState.mediaRecorder]);

  const startRecording = useCallback(async () => {
    const mine = ++attempt.current;
    try {
      const stream = await navigator.mediaDevices.getUserMedia({ audio: true });
      if (!mounted.current || mine !== attempt.current) {
        stream.getTracks?.().forEach((track) => track.stop());
        stream.getAudioTracks?.().forEach((track) => track.stop());
        return;
      }
      setRecorderState((s) => ({ ...s, initRecording: true, mediaStream: stream }));
    } catch (e) {
      console.log(e);
    }
  }, []);

  const saveRecording = useCallback(() => {
    const recorder = recorderState.mediaRecorder;
    if (recorder && recorder.state !== 'inactive') recorder.stop();
  }, [recorderState.mediaRecorder]);

  const cancelRecording = useCallback(() => {
    attempt.current += 1;
    const recorder = recorderState.mediaRecorder;
    if (recorder) {
      discarded.current.add(recorder);
      if (recorder.state !== 'inactive') recorder.stop();
    }
    setRecorderState(initialState);
  }, [recorderState.mediaRecorder]);

  return { recorderState, startRecording, saveRecording, cancelRecording };
}

export default useAudioRecorder;
