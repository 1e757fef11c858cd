export type { BoxProps, BoxAnimatedProps, BoxReplaceProps } from './index';
