export type { BaseIconsVariants } from './base-icons';
export type {
  PlayerIconsVariants,
  DocumentIconsVariants,
  DevicesIconsVariants,
  CountriesIconsVariants,
  CanvasIconsVariants,
  PictureIconsVariants,
} from './families';
export type { IconsProps } from './index';
