export type { TitleVariants, TitleColors, TitleProps } from './index';
