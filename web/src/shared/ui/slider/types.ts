export type { SliderProps } from './index';
