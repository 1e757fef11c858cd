import { createAxiosClient, type AxiosClientDeps } from './client';

/** What the page's client needs of the session and the endpoints; the composition root hands it in. */
export type PageClientDeps = Omit<AxiosClientDeps, 'reload' | 'adapter'>;

let deps: PageClientDeps | null = null;

const wired = (): PageClientDeps => {
  if (!deps) throw new Error('the HTTP client is used before the app has configured it');
  return deps;
};

/** Called once by the composition root, before the first request. */
export function configureAxiosClient(provide: PageClientDeps) {
  deps = provide;
}

/** How a signed-out page leaves; replaceable in tests. */
export const pageControl = { reload: () => window.location.reload() };

/** The authenticated backend client: bearer token, single-flight refresh, one replay per call. */
export const axiosClient = createAxiosClient({
  baseURL: () => wired().baseURL(),
  getTokens: () => wired().getTokens(),
  setTokens: (tokens) => wired().setTokens(tokens),
  clearTokens: () => wired().clearTokens(),
  sendAuth: (token) => wired().sendAuth(token),
  refreshClient: () => wired().refreshClient(),
  exclusive: (run) => (wired().exclusive ? wired().exclusive!(run) : run()),
  reload: () => pageControl.reload(),
});

export { axios, isAxiosError, loadAxios } from './library';
export { createAxiosClient, joinUrl, isAbsoluteUrl, REFRESH_PATH } from './client';
export type { AxiosClient, AxiosClientDeps, AuthTokens, ResponseRecord, RequestOptions, SignedOutListener } from './client';
export { httpHandlers, getNextPage, getPreviousPage } from './handlers';
export type { HandledResponse, PageMeta, Envelope, PagedEnvelope } from './handlers';
