export type { CollapseProps } from './index';
