export type { LoadingIndicatorProps } from './index';
