import { AnimatePresence, motion } from '@/shared/lib/motion';
import Title from '../title';
import Icons from '../icons';
import { animationVariants } from '../animation';
import { useFetchMediaContent } from '@/shared/hooks/use-fetch-media-content';
import { useSave } from '../media/save';
import { useSaveMenu } from '../media/menu';
import { audioStore } from './store';
import { playTrack, useLateSource, useSoundEngine } from './engine';
import type { DownloadSlot } from './types';
import styles from './audio.module.css';

export type AudioProps = {
  url: string;
  name: string;
  authorName: string;
  description: string;
  /** the file's id */
  id?: number;
  chatId?: number;
  visibleDropdown?: boolean;
  onDownloadSlot?: (slot: DownloadSlot | null) => void;
};

/** An audio row: the play button, the author and, while this track plays, its time. */
function Audio({ url, name, authorName, description, id, chatId, visibleDropdown = true, onDownloadSlot }: AudioProps) {
  const { src } = useFetchMediaContent({ url, name, fileType: 'audio' });
  const engine = useSoundEngine();
  const current = audioStore.use.currentlyPlaying().value;
  const failed = audioStore.use.failed().value.includes(url);
  const isCurrent = !!current && current.apiUrl === url;
  const playing = isCurrent && engine.isPlaying;
  const { save } = useSave({ url, name, toast: 'Аудио сохранен', src });
  const menu = useSaveMenu({ own: visibleDropdown, title: 'Скачать аудио', fileType: 'audios', save, onDownloadSlot });

  useLateSource(url, src);

  const click = () => {
    if (isCurrent && !failed) engine.togglePlayPause();
    else playTrack({ chatId, searchId: id, id: url, apiUrl: url, src, name, authorName, description }, 'audios');
  };

  return (
    <div className={styles.audio} onContextMenu={menu.onContextMenu} onMouseLeave={menu.onMouseLeave} data-testid="audio-item" data-state={failed ? 'failed' : playing ? 'playing' : 'idle'}>
      <button className={styles.squareButton} onClick={click} title={playing ? 'Пауза' : 'Слушать'} aria-label={playing ? 'Пауза' : 'Слушать'}>
        {failed ? <Icons variant="error" color="#FFFFFF" /> : <Icons.Player variant={playing ? 'pause-outline' : 'play-outline'} color="#FFFFFF" />}
      </button>
      <div className={styles.texts}>
        <Title variant="H4M">{authorName}</Title>
        <AnimatePresence mode="wait" initial={false}>
          {failed ? (
            <motion.div key="failed" {...animationVariants.visibleHidden}>
              <Title variant="Body14" color="red">
                Не удалось воспроизвести
              </Title>
            </motion.div>
          ) : isCurrent ? (
            <motion.div key="time" className={styles.time} {...animationVariants.visibleHidden} data-testid="audio-time">
              {current.currentTime ?? '00:00'} / {current.duration ?? '00:00'}
            </motion.div>
          ) : (
            <motion.div key="description" {...animationVariants.visibleHidden}>
              <Title variant="Body14" primary={false}>
                {description}
              </Title>
            </motion.div>
          )}
        </AnimatePresence>
      </div>
      {menu.menu}
    </div>
  );
}

export default Audio;
