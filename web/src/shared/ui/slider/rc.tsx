import { lazy, Suspense } from 'react';
import type { SliderProps } from 'rc-slider';
import 'rc-slider/assets/index.css';
import { loadOnce } from '@/shared/lib/helpers/load-once';

// The slider library comes as a script of its own, fetched in idle time after the first paint: no
// first screen shows a slider. Its styles stay with the page, so that until it is there a slider is
// drawn as its bare rail, in the box it will take.
export const loadSlider = loadOnce(() => import('./rc-slider'));
const Library = lazy(loadSlider);

function Rail({ vertical, className, style, styles }: SliderProps) {
  return (
    <div className={`rc-slider${vertical ? ' rc-slider-vertical' : ''}${className ? ` ${className}` : ''}`} style={style}>
      <div className="rc-slider-rail" style={styles?.rail} />
    </div>
  );
}

/** The library's slider, with the same props. */
export function RcSlider(props: SliderProps) {
  return (
    <Suspense fallback={<Rail {...props} />}>
      <Library {...props} />
    </Suspense>
  );
}
