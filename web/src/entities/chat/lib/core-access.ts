// Interim: the viewer store comes with the web client core. Until it lands this stand-in keeps
// the same reads; the file then reads the real store.
export { momentLocalZone, dateConverter, getEnding, getRandomString } from '@/shared/lib/helpers';

type ViewerLike = { id: number } & Record<string, any>;
type SessionLike = { id: string } & Record<string, any>;

let viewer: ViewerLike | null = null;
let session: SessionLike | null = null;

export const viewerAccess = {
  getViewer: (): ViewerLike | null => viewer,
  getViewerId: (): number | null => viewer?.id ?? null,
  getSessionId: (): string | null => session?.id ?? null,
  set(v: ViewerLike | null, s: SessionLike | null = session) {
    viewer = v;
    session = s;
  },
};
