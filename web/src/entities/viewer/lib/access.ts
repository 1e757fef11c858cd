import { viewerStore } from '../model/store';

/** The viewer and session of this window, read at the moment of each call (for code outside components). */
export const viewerAccess = {
  getViewer: () => viewerStore.getState().viewer.value ?? null,
  getViewerId: (): number | null => viewerStore.getState().viewer.value?.id ?? null,
  getSessionId: (): string | null => viewerStore.getState().session.value?.id ?? null,
};
