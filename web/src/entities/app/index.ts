export { appStore } from './model/store';
export type { AppStoreTypes } from './model/store';
export type { PhotoAndVideoSwiperType, PhotoAndVideoSwiperItemsType } from './model/types';
export { appApi } from './model/api';
export { appService } from './lib/service';
export type { AppService, NetworkState } from './lib/service';
export type { Urls } from './lib/urls';
