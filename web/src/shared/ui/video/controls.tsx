import { useEffect, useRef, useState } from 'react';
import cn from 'classnames';
import { VideoSeekSlider } from 'react-video-seek-slider';
import 'react-video-seek-slider/styles.css';
import { RcSlider } from '../slider/rc';
import Icons from '../icons';
import { useFetchMediaContent } from '@/shared/hooks/use-fetch-media-content';
import { secondsToHms } from '@/shared/lib/helpers';
import { useWidthMediaQuery } from '@/shared/lib/theme';
import { nextVideoSpeed } from '../audio/lib';
import { containedSize } from '../canvas/geometry';
import styles from './video.module.css';

export type VideoPlayerWithControlsProps = {
  url: string;
  name?: string;
  autoPlay?: boolean;
  clickFull?: () => void;
  borderRadius?: boolean;
};

/** A video with its own controls over it, for the media viewer. */
function VideoPlayerWithControls({ url, name = '', autoPlay, clickFull, borderRadius }: VideoPlayerWithControlsProps) {
  const { src } = useFetchMediaContent({ url, name, fileType: 'video' });
  const video = useRef<HTMLVideoElement | null>(null);
  const [hover, setHover] = useState(false);
  const [playing, setPlaying] = useState(false);
  const [muted, setMuted] = useState(false);
  const [volume, setVolume] = useState(1);
  const [speed, setSpeed] = useState(1);
  const [time, setTime] = useState(0);
  const [duration, setDuration] = useState(0);
  const [buffered, setBuffered] = useState(0);
  const narrow = useWidthMediaQuery().to('sm');
  // the picture shown inside the box (a fitted video leaves bands around it): the controls stand on it
  const [shown, setShown] = useState<{ width: number; height: number; boxHeight: number } | null>(null);
  const measure = () => {
    const v = video.current;
    if (!v) return;
    const size = containedSize({ width: v.videoWidth, height: v.videoHeight }, { width: v.clientWidth, height: v.clientHeight });
    setShown(size.width ? { ...size, boxHeight: v.clientHeight } : null);
  };
  useEffect(() => {
    const v = video.current;
    if (!v || typeof ResizeObserver === 'undefined') return undefined;
    const observer = new ResizeObserver(() => measure());
    observer.observe(v);
    return () => observer.disconnect();
  }, [src]);
  const place = shown
    ? { bottom: (shown.boxHeight - shown.height) / 2 + 12, maxWidth: Math.max(0, shown.width - 16) }
    : undefined;

  useEffect(() => {
    const v = video.current;
    if (v) v.playbackRate = speed;
  }, [speed, src]);

  const toggle = () => {
    const v = video.current;
    if (!v) return;
    if (v.paused) void v.play().catch(() => {});
    else v.pause();
  };

  return (
    <div
      className={cn(styles.withControls, { [styles.rounded]: borderRadius })}
      onMouseEnter={() => setHover(true)}
      onMouseLeave={() => setHover(false)}
      data-testid="video-player"
    >
      <video
        ref={video}
        src={src || undefined}
        autoPlay={autoPlay}
        muted={muted}
        onContextMenu={(e) => e.preventDefault()}
        onPlay={() => setPlaying(true)}
        onPause={() => setPlaying(false)}
        onTimeUpdate={(e) => setTime(e.currentTarget.currentTime)}
        onLoadedMetadata={(e) => {
          setDuration(Number.isFinite(e.currentTarget.duration) ? e.currentTarget.duration : 0);
          measure();
        }}
        onDurationChange={(e) => setDuration(Number.isFinite(e.currentTarget.duration) ? e.currentTarget.duration : 0)}
        onProgress={(e) => {
          const b = e.currentTarget.buffered;
          if (b.length) setBuffered(b.end(0));
        }}
      />
      {hover && (
        <div className={cn(styles.controls, { [styles.controlsNarrow]: narrow })} style={place} data-testid="video-controls">
          <div className={styles.controlsTop}>
            <div className={styles.controlsSide}>
              <button className={styles.controlButton} title={muted ? 'Включить звук' : 'Выключить звук'} aria-label={muted ? 'Включить звук' : 'Выключить звук'} onClick={() => setMuted((m) => !m)}>
                <Icons.Player variant={muted ? 'mute' : 'unmute'} color="#FFFFFF" size={20} />
              </button>
              <div className={styles.controlVolume}>
                <RcSlider
                  min={0}
                  max={1}
                  step={0.01}
                  value={volume}
                  onChange={(v) => {
                    const n = Array.isArray(v) ? v[0] : v;
                    setVolume(n);
                    if (video.current) video.current.volume = n;
                  }}
                />
              </div>
            </div>
            <button className={styles.controlButton} title={playing ? 'Пауза' : 'Смотреть'} aria-label={playing ? 'Пауза' : 'Смотреть'} data-testid="video-toggle" onClick={toggle}>
              <Icons.Player variant={playing ? 'pause' : 'play'} color="#FFFFFF" size={28} />
            </button>
            <div className={styles.controlsSide} style={{ justifyContent: 'flex-end' }}>
              <button className={styles.speed} data-testid="video-speed" onClick={() => setSpeed((s) => nextVideoSpeed(s))}>
                {speed}x
              </button>
              <button className={styles.controlButton} title="Во весь экран" aria-label="Во весь экран" onClick={() => clickFull?.()}>
                <Icons.Player variant="full" color="#FFFFFF" size={20} />
              </button>
            </div>
          </div>
          <div className={styles.controlsBottom}>
            <span className={styles.elapsed} data-testid="video-elapsed">
              {secondsToHms(Math.ceil(time))}
            </span>
            <div className={styles.seek} data-testid="video-seek">
              <VideoSeekSlider
                max={duration * 1000}
                currentTime={time * 1000}
                bufferTime={buffered * 1000}
                hideThumbTooltip
                limitTimeTooltipBySides
                onChange={(ms) => {
                  if (video.current) video.current.currentTime = ms / 1000;
                  setTime(ms / 1000);
                }}
              />
            </div>
            <span className={styles.elapsed}>{secondsToHms(Math.floor(Math.max(0, duration - time)))}</span>
          </div>
        </div>
      )}
    </div>
  );
}

export default VideoPlayerWithControls;
