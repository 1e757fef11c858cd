export type { CounterProps } from './index';
