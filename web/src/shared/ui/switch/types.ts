export type { SwitchProps } from './index';
