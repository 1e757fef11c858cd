import { useState } from 'react';
import Slider from '../slider';
import { audioStore } from './store';
import { useSoundEngine } from './engine';

/** The seek slider: pressing pauses, dragging moves the engine along, letting go plays on. */
function Seek({ borderRadius = 0, className }: { borderRadius?: number; className?: string }) {
  const engine = useSoundEngine();
  const stored = audioStore.use.currentlyPlaying().value?.currentSec ?? 0;
  const [dragged, setDragged] = useState<number | null>(null);
  const max = engine.duration || 0;
  const value = Math.min(dragged ?? stored, max);
  const one = (v: number | number[]) => (Array.isArray(v) ? v[0] : v);
  return (
    <div className={className} data-testid="player-seek">
      <Slider
        min={0}
        max={max}
        step={0.001}
        value={value}
        borderRadius={borderRadius}
        onBeforeChange={(v) => {
          engine.pause();
          setDragged(one(v));
        }}
        onChange={(v) => {
          setDragged(one(v));
          engine.seek(one(v));
        }}
        onChangeComplete={(v) => {
          engine.seek(one(v));
          const track = audioStore.getState().currentlyPlaying.value;
          if (track) audioStore.getState().currentlyPlaying.set({ ...track, currentSec: Math.ceil(one(v)) });
          setDragged(null);
          engine.play();
        }}
      />
    </div>
  );
}

export default Seek;
