import { useState } from 'react';
import { AnimatePresence, motion } from '@/shared/lib/motion';
import { RcSlider } from '../slider/rc';
import Icons from '../icons';
import { animationVariants } from '../animation';
import { toggledVolume } from './lib';
import { useSoundEngine } from './engine';
import styles from './audio.module.css';

/** The bar's volume: the icon mutes or restores full volume; hovering opens the vertical slider. */
function Volume({ below = false }: { below?: boolean }) {
  const engine = useSoundEngine();
  const [open, setOpen] = useState(false);
  const volume = engine.volume;
  return (
    <div className={styles.volume} onMouseEnter={() => setOpen(true)} onMouseLeave={() => setOpen(false)}>
      <button className={styles.iconButton} title="Громкость" aria-label="Громкость" data-testid="player-volume" onClick={() => engine.setVolume(toggledVolume(volume))}>
        <Icons.Player variant={volume === 0 ? 'mute' : 'unmute'} size={20} />
      </button>
      <AnimatePresence>
        {open && (
          <motion.div className={`${styles.volumePanel} ${below ? styles.volumeBelow : ''}`} {...animationVariants.visibleHidden}>
            <RcSlider
              vertical
              min={0}
              max={1}
              step={0.01}
              value={volume}
              onChange={(v) => engine.setVolume(Array.isArray(v) ? v[0] : v)}
              styles={{
                rail: { background: 'var(--control-secondary)' },
                track: { background: 'var(--control-primary)' },
                handle: { width: 20, height: 20, background: '#FFFFFF', border: '3px solid var(--control-primary)', opacity: 1, marginLeft: -8 },
              }}
            />
          </motion.div>
        )}
      </AnimatePresence>
    </div>
  );
}

export default Volume;
