import { AnimatePresence, motion } from '@/shared/lib/motion';
import cn from 'classnames';
import Title from '../title';
import Icons from '../icons';
import Modal from '../modal';
import { presetProps } from '../animation';
import { audioStore } from './store';
import { barControls, nextRate } from './lib';
import { clearTrack, playNeighbour, useSoundEngine } from './engine';
import Volume from './volume';
import Seek from './seek';
import AudioPlayerModal from './modal';
import styles from './audio.module.css';

export type PlayerProps = {
  sliderPosition?: 'bottom' | 'top';
  autoHeight?: boolean;
  width?: number;
};

// In a chat the bar grows open to its full 60 px (not to its content's height), and once open it no longer
// clips, so the volume panel hanging below it can be reached.
const BAR_HEIGHT = 60;
const GROW = {
  initial: { height: 0, opacity: 0, overflow: 'hidden' },
  animate: { height: BAR_HEIGHT, opacity: 1, transitionEnd: { overflow: 'visible' } },
  exit: { height: 0, opacity: 0, overflow: 'hidden' },
  transition: { type: 'tween' },
} as const;

/** The player bar: shown while the current track has a playable address. */
function Player({ sliderPosition = 'bottom', autoHeight, width }: PlayerProps) {
  const engine = useSoundEngine();
  const track = audioStore.use.currentlyPlaying().value;
  const list = audioStore.use.list().value;
  const dialog = Modal.use();
  const shown = barControls(width);
  const rate = engine.rate;
  const normalRate = Math.round(rate * 10) === 10;

  return (
    <>
      <AnimatePresence>
        {track?.src && (
          <motion.div className={styles.bar} {...(autoHeight ? GROW : presetProps('visibleHidden'))} data-testid="player-bar">
            <div className={styles.barContent}>
              <div className={styles.barLeft}>
                {list.length >= 2 && (
                  <button className={styles.iconButton} title="Предыдущий" aria-label="Предыдущий" data-testid="player-prev" onClick={() => playNeighbour(-1)}>
                    <Icons.Player variant="prev" size={20} />
                  </button>
                )}
                <button className={styles.iconButton} title={engine.isPlaying ? 'Пауза' : 'Слушать'} aria-label={engine.isPlaying ? 'Пауза' : 'Слушать'} data-testid="player-toggle" onClick={() => engine.togglePlayPause()}>
                  <Icons.Player variant={engine.isPlaying ? 'pause' : 'play'} size={24} />
                </button>
                {list.length >= 2 && (
                  <button className={styles.iconButton} title="Следующий" aria-label="Следующий" data-testid="player-next" onClick={() => playNeighbour(1)}>
                    <Icons.Player variant="next" size={20} />
                  </button>
                )}
                <div className={styles.barTexts} onClick={() => dialog.open()} data-testid="player-texts">
                  <Title variant="H3M">{track.authorName}</Title>
                  <Title variant="H4R" primary={false}>
                    {track.description}
                  </Title>
                </div>
              </div>
              <div className={styles.barRight}>
                {shown.includes('rate') && (
                  <button
                    className={cn(styles.rate, { [styles.rateActive]: !normalRate })}
                    data-testid="player-rate"
                    onClick={() => engine.setRate(nextRate(rate))}
                  >
                    {normalRate ? '1x' : `${rate.toFixed(1)}x`}
                  </button>
                )}
                {shown.includes('volume') && <Volume below={sliderPosition === 'bottom'} />}
                {shown.includes('repeat') && (
                  <button className={styles.iconButton} title="Повтор" aria-label="Повтор" aria-pressed={engine.isLooping} data-testid="player-repeat" onClick={() => engine.toggleLoop()}>
                    <Icons.Player variant="repeat" size={20} active={engine.isLooping} />
                  </button>
                )}
                {shown.includes('time') && (
                  <div className={styles.barTime} data-testid="player-time">
                    {track.currentTime ?? '00:00'} / {track.duration ?? '00:00'}
                  </div>
                )}
                {shown.includes('close') && (
                  <button
                    className={styles.iconButton}
                    title="Закрыть плеер" aria-label="Закрыть плеер"
                    data-testid="player-close"
                    onClick={() => {
                      engine.stop();
                      clearTrack();
                    }}
                  >
                    <Icons variant="close" size={20} />
                  </button>
                )}
              </div>
            </div>
            <Seek className={sliderPosition === 'top' ? styles.seekTop : styles.seekBottom} />
          </motion.div>
        )}
      </AnimatePresence>
      <AudioPlayerModal modal={dialog} />
    </>
  );
}

export default Player;
