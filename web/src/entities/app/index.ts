export { appStore } from './model/store';
export type { AppStoreTypes } from './model/store';
export type { PhotoAndVideoSwiperType, PhotoAndVideoSwiperItemsType } from './model/types';
