import { useZustand, type UseZustandTypes } from '@/shared/lib/store';
import type { PhotoAndVideoSwiperType } from './types';

type Store = {
  autostart: boolean;
  enableNotifications: boolean;
  enableCompanyNotifications: boolean;
  photoAndVideoFromSwiper: PhotoAndVideoSwiperType | null;
};

export const appStore = useZustand<Store>({
  keys: ['autostart', 'enableNotifications', 'enableCompanyNotifications', 'photoAndVideoFromSwiper'],
  default: {
    autostart: false,
    enableNotifications: true,
    enableCompanyNotifications: true,
  },
  forStorage: { all: true, storageName: 'app_storage' },
});

export type AppStoreTypes = UseZustandTypes.StoreTypes<Store>;
