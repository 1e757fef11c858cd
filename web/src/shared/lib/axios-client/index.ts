import axios from 'axios';
import { appService } from '@/entities/app/lib/service';
import { viewerStore } from '@/entities/viewer/model/store';
import { sendMessage } from '@/shared/hooks/use-web-socket/socket';
import { createAxiosClient } from './client';

/** How a signed-out page leaves; replaceable in tests. */
export const pageControl = { reload: () => window.location.reload() };

/** The authenticated backend client: bearer token, single-flight refresh, one replay per call. */
export const axiosClient = createAxiosClient({
  baseURL: () => appService.getUrls().backBaseURL,
  getTokens: () => viewerStore.getState().tokens.value,
  setTokens: (tokens) => viewerStore.getState().tokens.set(tokens),
  clearTokens: () => viewerStore.getState().tokens.clear(),
  sendAuth: (token) => sendMessage('Auth', { token }),
  refreshClient: () => appService.getRefreshClient(),
  reload: () => pageControl.reload(),
});

/** The plain client for other services: no base address, no token, no refresh. */
export { axios };
export { createAxiosClient, joinUrl, isAbsoluteUrl, REFRESH_PATH } from './client';
export type { AxiosClient, AxiosClientDeps, AuthTokens, ResponseRecord, RequestOptions, SignedOutListener } from './client';
export { httpHandlers, getNextPage, getPreviousPage } from './handlers';
export type { HandledResponse, PageMeta, Envelope, PagedEnvelope } from './handlers';
