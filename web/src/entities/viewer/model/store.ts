import { useZustand, type UseZustandTypes } from '@/shared/lib/store';
import type { Session, Tokens, Viewer, ViewerProxy } from './types';

type Store = {
  /** A proxy once the profile has answered; the persisted plain fields right after a page load. */
  viewer: ViewerProxy | Viewer | null;
  session: Session | null;
  tokens: Tokens | null;
};

export const viewerStore = useZustand<Store>({
  keys: ['viewer', 'session', 'tokens'],
  forStorage: { all: true, storageName: 'viewer_storage' },
});

export type ViewerStoreTypes = UseZustandTypes.StoreTypes<Store>;
