import { useZustand, type UseZustandTypes } from '@/shared/lib/store';
import { checkStoredViewer } from './stored';
import type { Session, Tokens, Viewer, ViewerProxy } from './types';

type Store = {
  /** A proxy once the profile has answered; the persisted plain fields right after a page load. */
  viewer: ViewerProxy | Viewer | null;
  session: Session | null;
  tokens: Tokens | null;
};

const STORAGE = 'viewer_storage';

// stored values are checked when read: a hand-edited or damaged entry must lead to the sign-in
if (typeof localStorage !== 'undefined') checkStoredViewer(STORAGE);

export const viewerStore = useZustand<Store>({
  keys: ['viewer', 'session', 'tokens'],
  forStorage: { all: true, storageName: STORAGE },
});

export type ViewerStoreTypes = UseZustandTypes.StoreTypes<Store>;
