// What the chat and message models read of the core: the viewer and session of this window, and
// the date and text helpers. Read at the moment of each call.
import { viewerStore } from '@/entities/viewer/model/store';

export { momentLocalZone, dateConverter, getEnding, getRandomString } from '@/shared/lib/helpers';

export const viewerAccess = {
  getViewer: () => viewerStore.getState().viewer.value ?? null,
  getViewerId: (): number | null => viewerStore.getState().viewer.value?.id ?? null,
  getSessionId: (): string | null => viewerStore.getState().session.value?.id ?? null,
};
