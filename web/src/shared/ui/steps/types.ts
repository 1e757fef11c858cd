export type { StepsProps } from './index';
