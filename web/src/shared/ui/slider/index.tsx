import type { SliderProps as RcSliderProps } from 'rc-slider';
import { RcSlider } from './rc';
import styles from './slider.module.css';

export type SliderProps = RcSliderProps & {
  borderRadius?: number;
};

function Slider({ borderRadius = 22, styles: given, className, ...rest }: SliderProps) {
  // a vertical slider takes its height from the wrapper, which then spans its caller's box
  return (
    <div className={rest.vertical ? `${styles.slider} ${styles.vertical}` : styles.slider}>
      <RcSlider
        className={className}
        styles={{
          ...given,
          rail: { background: 'var(--control-secondary)', borderRadius, ...given?.rail },
          track: { background: 'var(--text-action)', borderRadius, ...given?.track },
          handle: { background: 'var(--text-action)', border: 'none', opacity: undefined, ...given?.handle },
        }}
        {...rest}
      />
    </div>
  );
}

export default Slider;
