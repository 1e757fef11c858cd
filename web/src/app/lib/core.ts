// What start-up needs of the viewer, the endpoints and the socket, in one place.
// Minimal stand-ins until the viewer records, appService and the socket are merged; then this
// file re-exports those instead.
import axios from 'axios';
import { useQuery } from '@tanstack/react-query';
import { useNetworkState } from 'react-use';
import { addresses } from '@/shared/configs/addresses';
import { useZustand } from '@/shared/lib/store';
import type { QueryClient } from '@tanstack/react-query';

export type Tokens = { access_token: string; refresh_token: string };
export type Viewer = { id: number; nickname?: string | null; first_name?: string; last_name?: string; [k: string]: unknown };
export type Session = { id: string; [k: string]: unknown };

type ViewerStore = { viewer: Viewer | null; session: Session | null; tokens: Tokens | null };

export const viewerStore = useZustand<ViewerStore>({
  keys: ['viewer', 'session', 'tokens'],
  forStorage: { all: true, storageName: 'viewer_storage' },
});

export const viewerProxy = (v: Viewer | null | undefined) => v ?? null;

export const appService = {
  getUrls: () => ({
    clientBaseURL: window.location.origin,
    clientFullURL: window.location.href,
    backBaseURL: addresses.development.apiBase,
    socketUrl: addresses.development.socketUrl,
  }),
  getNetworkState: () => {
    const state = useNetworkState();
    return { online: !!state.online };
  },
};

export type ProfileAnswer = { user?: Viewer; session?: Session; companies?: unknown[] };

export const viewerApi = {
  handleGetViewer() {
    const token = viewerStore.use.tokens().value?.access_token;
    return useQuery({
      queryKey: ['get-viewer'],
      queryFn: async () => {
        const r = await axios.get(`${appService.getUrls().backBaseURL}/api/v2/profile`, {
          headers: { Accept: 'application/json', Authorization: `Bearer ${token}` },
        });
        return { status: r.status, data: r.data };
      },
      enabled: !!token,
      staleTime: Infinity,
      select: (r: { data: { data?: ProfileAnswer } }) => r.data?.data,
    });
  },
};

/** Installs the page's socket dispatch; the real socket arrives with its own module. */
export function installSocketDispatch(_queryClient: QueryClient, _navigate: (to: string) => void) {
  return () => {};
}
