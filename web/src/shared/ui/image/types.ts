export type { ImageProps, ImageListProps, ImageSize } from './index';
