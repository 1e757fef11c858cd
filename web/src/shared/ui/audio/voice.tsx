import { useEffect, useRef, useState } from 'react';
import type WaveSurfer from 'wavesurfer.js';
import Icons from '../icons';
import { useFetchMediaContent } from '@/shared/hooks/use-fetch-media-content';
import { momentLocalZone, timeConverter } from '@/shared/lib/helpers';
import { useLocation } from 'react-router';
import { useSave } from '../media/save';
import { readBlob } from '../media/read';
import { audioStore } from './store';
import { playTrack, useLateSource, useSoundEngine } from './engine';
import { timeTexts } from './lib';
import type { DownloadSlot } from './types';
import styles from './audio.module.css';

export type VoiceProps = {
  url: string;
  name: string;
  authorName: string;
  date?: string;
  onDownloadSlot?: (slot: DownloadSlot | null) => void;
};

const SEEK_DELAY = 100;

/** The path, when a router is there: a new page puts the waveform back at the engine's position. */
function usePathname() {
  try {
    return useLocation().pathname;
  } catch {
    return '';
  }
}

/** A voice message: a round play button and a waveform that follows the engine, silently. */
function Voice({ url, name, authorName, date, onDownloadSlot }: VoiceProps) {
  const { src } = useFetchMediaContent({ url, name, fileType: 'audio' });
  const engine = useSoundEngine();
  const engineRef = useRef(engine);
  engineRef.current = engine;
  const current = audioStore.use.currentlyPlaying().value;
  const failed = audioStore.use.failed().value.includes(url);
  const isCurrent = !!current && current.apiUrl === url;
  const isCurrentRef = useRef(isCurrent);
  isCurrentRef.current = isCurrent;
  const playing = isCurrent && engine.isPlaying;
  const pathname = usePathname();
  const { save } = useSave({ url, name, toast: 'Аудио сохранено', src });

  const box = useRef<HTMLDivElement | null>(null);
  const wave = useRef<WaveSurfer | null>(null);
  const [ready, setReady] = useState(false);
  const [duration, setDuration] = useState(0);

  // one waveform per address; the host's local files are read through XHR, which this engine allows
  useEffect(() => {
    if (!src || !box.current) return undefined;
    let live = true;
    let made = '';
    let ws: WaveSurfer | null = null;
    setReady(false);
    (async () => {
      let waveUrl = src;
      if (!src.startsWith('blob:')) {
        const blob = await readBlob(src).catch((e) => (console.error('voice bytes unreadable', e), null));
        if (!blob || !live) return;
        made = waveUrl = URL.createObjectURL(blob);
      }
      // the waveform's library is fetched with the first voice message shown
      const { default: WaveSurferLib } = await import('wavesurfer.js');
      if (!live || !box.current) return;
      ws = WaveSurferLib.create({
        container: box.current,
        url: waveUrl,
        height: 26,
        barWidth: 2,
        barMinHeight: 2,
        cursorWidth: 0,
        normalize: true,
        waveColor: '#7B57C8',
        progressColor: 'purple',
      });
      wave.current = ws;
      ws.on('ready', (d) => {
        ws?.setVolume(0);
        setDuration(d);
        setReady(true);
      });
      ws.on('finish', () => ws?.stop());
      ws.on('interaction', () => {
        if (!isCurrentRef.current) return;
        setTimeout(() => {
          const t = ws?.getCurrentTime() ?? 0;
          if (!(t > 0)) return;
          engineRef.current.seek(t);
          // the bar shows the new place at once, also while paused
          const track = audioStore.getState().currentlyPlaying.value;
          if (track?.apiUrl === url) audioStore.getState().currentlyPlaying.set({ ...track, currentSec: Math.ceil(t), currentTime: timeTexts(t, ws?.getDuration() ?? 0).currentTime });
        }, SEEK_DELAY);
      });
      ws.on('error', (e) => console.error('waveform failed', e));
    })().catch((e) => console.error('waveform failed', e));
    return () => {
      live = false;
      ws?.destroy();
      wave.current = null;
      if (made) URL.revokeObjectURL(made);
    };
  }, [src]);

  // while this voice is current the waveform mirrors the engine; any other voice rests at its start
  useEffect(() => {
    const ws = wave.current;
    if (!ws || !ready) return;
    if (!isCurrent) {
      ws.stop();
      return;
    }
    if (engine.isPlaying) void ws.play().catch(() => {});
    else ws.pause();
  }, [engine.isPlaying, isCurrent, ready]);

  // becoming current, getting ready or a new page: jump to the stored position
  const sec = isCurrent ? current?.currentSec : undefined;
  useEffect(() => {
    const ws = wave.current;
    if (!ws || !ready || !isCurrent || sec === undefined) return;
    ws.setTime(sec);
    if (engineRef.current.isPlaying) void ws.play().catch(() => {});
  }, [isCurrent, ready, pathname]);

  // paused on this voice: every new stored position moves the waveform there
  useEffect(() => {
    const ws = wave.current;
    if (!ws || !ready || !isCurrent || engineRef.current.isPlaying || sec === undefined) return;
    ws.setTime(sec);
  }, [sec]);

  // the track cleared: stop the waveform
  const hadTrack = useRef(false);
  useEffect(() => {
    if (current) hadTrack.current = true;
    else if (hadTrack.current) {
      hadTrack.current = false;
      wave.current?.stop();
    }
  }, [current]);

  useLateSource(url, src);

  const click = () => {
    if (isCurrent && !failed) engine.togglePlayPause();
    else {
      const description = date ? momentLocalZone(date).format('Do MMMM, HH:mm') : '';
      playTrack({ id: url, apiUrl: url, src, name, authorName, description }, 'voices');
    }
  };

  return (
    <div
      className={styles.voice}
      onContextMenu={(e) => {
        e.preventDefault();
        onDownloadSlot?.({ fileType: 'audios', callback: save });
      }}
      data-testid="voice-item"
      data-state={failed ? 'failed' : playing ? 'playing' : 'idle'}
    >
      <button className={styles.roundButton} onClick={click} title={playing ? 'Пауза' : 'Слушать'} aria-label={playing ? 'Пауза' : 'Слушать'}>
        {failed ? <Icons variant="error" color="#FFFFFF" size={20} /> : <Icons.Player variant={playing ? 'pause' : 'play'} color="#FFFFFF" size={20} />}
      </button>
      <div className={styles.waveColumn}>
        <div ref={box} className={styles.wave} data-testid="voice-wave" />
        <div className={styles.voiceTime} data-testid="voice-time">
          {failed ? 'Не удалось воспроизвести' : `${isCurrent ? `${current?.currentTime ?? '00:00'} / ` : ''}${ready ? timeConverter(duration) : ''}`}
        </div>
      </div>
    </div>
  );
}

export default Voice;
