import type { AxiosAdapter, AxiosHeaders, AxiosInstance, AxiosRequestConfig, AxiosResponse, AxiosStatic } from 'axios';
import { isAxiosError, loadAxios } from './library';

export type AuthTokens = { access_token: string; refresh_token: string };

/** What every call resolves with: the status and the parsed body. */
export type ResponseRecord<T = any> = { status: number; data: T };

export type RequestOptions = Omit<AxiosRequestConfig, 'url' | 'method' | 'data' | 'baseURL'>;

export type SignedOutListener = () => void | Promise<void>;

export type AxiosClientDeps = {
  /** The API base; relative paths hang off it and only its origin gets the bearer token. */
  baseURL: () => string;
  getTokens: () => AuthTokens | null | undefined;
  setTokens: (tokens: AuthTokens) => void;
  clearTokens: () => void;
  /** Re-authenticates the socket after a refresh. */
  sendAuth: (accessToken: string) => void;
  refreshClient: () => { client_id: string; client_secret: string };
  /** Leaves the signed-out page; the start-up then shows the sign-in. */
  reload: () => void;
  /**
   * Runs a refresh while no other window of the origin runs one (a Web Lock); without it the
   * refresh runs at once. Inside it the stored tokens are read again: another window may have
   * refreshed them already, and the spent refresh token must not be sent a second time.
   */
  exclusive?: <T>(run: () => Promise<T>) => Promise<T>;
  adapter?: AxiosAdapter;
};

export const REFRESH_PATH = 'api/v2/oauth/token';

const ABSOLUTE = /^[a-z][a-z0-9+.-]*:\/\//i;

export const isAbsoluteUrl = (path: string) => ABSOLUTE.test(path) || path.startsWith('//');

export function joinUrl(base: string, path: string): string {
  // Scheme-relative addresses take the API's scheme, not the page's (inside the host that is a custom one).
  if (path.startsWith('//')) return `${/^[a-z][a-z0-9+.-]*:/i.exec(base)?.[0] ?? 'https:'}${path}`;
  if (isAbsoluteUrl(path)) return path;
  return `${base.replace(/\/+$/, '')}/${path.replace(/^\/+/, '')}`;
}

function originOf(url: string, base: string): string | null {
  try {
    return new URL(url, base).origin;
  } catch {
    return null;
  }
}

/** Errors reach callers that may print them: the bearer header must not travel along. */
function scrub(library: AxiosStatic, error: unknown): unknown {
  if (isAxiosError(error)) {
    for (const config of [error.config, error.response?.config]) {
      const headers = config?.headers as AxiosHeaders | Record<string, unknown> | undefined;
      if (!headers) continue;
      if (headers instanceof library.AxiosHeaders) headers.delete('Authorization');
      else delete headers.Authorization;
    }
  }
  return error;
}

type Attempt = { config: AxiosRequestConfig; replayed: boolean; isRefresh: boolean };

export function createAxiosClient(deps: AxiosClientDeps) {
  let instance: Promise<{ library: AxiosStatic; client: AxiosInstance }> | undefined;
  const ready = () =>
    (instance ??= loadAxios().then((library) => ({
      library,
      client: library.create({ adapter: deps.adapter, withCredentials: false, timeout: 0 }),
    })));
  const signedOutListeners = new Set<SignedOutListener>();
  let refreshing: Promise<void> | null = null;

  const isOwnOrigin = (url: string) => {
    const base = deps.baseURL();
    const own = originOf(base, base);
    return own !== null && own === originOf(url, base);
  };

  async function signOut() {
    // The cache and its snapshot go first: while the tokens are still stored no other window
    // takes the sign-out as its own and writes its cache back in between.
    for (const listener of signedOutListeners) {
      try {
        await listener();
      } catch (e) {
        console.error(e);
      }
    }
    deps.clearTokens();
    deps.reload();
  }

  const usable = (t: unknown): t is AuthTokens =>
    !!t && typeof t === 'object' && !Array.isArray(t) && typeof (t as AuthTokens).access_token === 'string' && !!(t as AuthTokens).access_token;

  /** 'fresh': the stored tokens now differ from the spent ones; 'failed': the window signs out. */
  async function exchange(spent: string | null): Promise<'fresh' | 'failed'> {
    const tokens = deps.getTokens();
    if (!tokens?.access_token) return 'failed';
    // Another window refreshed while this one waited for its turn.
    if (tokens.access_token !== spent) return 'fresh';
    const pair = deps.refreshClient();
    let answer: ResponseRecord | null = null;
    try {
      answer = await attempt({
        config: {
          method: 'post',
          url: REFRESH_PATH,
          data: {
            refresh_token: tokens.refresh_token ?? '',
            grant_type: 'refresh_token',
            client_secret: pair.client_secret ?? '',
            client_id: pair.client_id ?? '',
          },
        },
        replayed: false,
        isRefresh: true,
      });
    } catch {
      answer = null;
    }
    const fresh = answer?.data?.data;
    if (!usable(fresh)) return 'failed';
    deps.setTokens(fresh);
    deps.sendAuth(fresh.access_token);
    return 'fresh';
  }

  async function runRefresh(spent: string | null): Promise<void> {
    const outcome = await (deps.exclusive ? deps.exclusive(() => exchange(spent)) : exchange(spent));
    if (outcome === 'fresh') return;
    await signOut();
    throw new Error('token refresh failed');
  }

  /** At most one refresh in flight; every 401 meanwhile waits for the same one. */
  function refresh(spent: string | null): Promise<void> {
    refreshing ??= runRefresh(spent).finally(() => {
      refreshing = null;
    });
    return refreshing;
  }

  async function attempt<T>({ config, replayed, isRefresh }: Attempt): Promise<ResponseRecord<T>> {
    const url = joinUrl(deps.baseURL(), config.url ?? '');
    const { library, client } = await ready();
    const sentWith = deps.getTokens()?.access_token || null;
    const headers = library.AxiosHeaders.from((config.headers ?? {}) as any);
    if (sentWith && isOwnOrigin(url)) {
      headers.set('Accept', 'application/json');
      headers.set('Authorization', `Bearer ${sentWith}`);
    }
    let response: AxiosResponse<T>;
    try {
      response = await client.request<T>({ ...config, url, baseURL: undefined, headers });
    } catch (error) {
      scrub(library, error);
      if (isRefresh || replayed || !isAxiosError(error) || error.response?.status !== 401) throw error;
      // Only the backend's own answers speak about our tokens.
      if (!isOwnOrigin(url)) throw error;
      const current = deps.getTokens()?.access_token || null;
      if (!current) throw error;
      // Sent with a token that a finished refresh has already replaced: the replay alone will do.
      if (!(current !== sentWith && !refreshing)) {
        try {
          await refresh(sentWith);
        } catch {
          throw error;
        }
      }
      return attempt<T>({ config, replayed: true, isRefresh: false });
    }
    return { status: response.status, data: response.data };
  }

  const request = <T = any>(config: AxiosRequestConfig) => attempt<T>({ config, replayed: false, isRefresh: false });

  return {
    request,
    get: <T = any>(path: string, options: RequestOptions = {}) => request<T>({ ...options, method: 'get', url: path }),
    post: <T = any>(path: string, body?: unknown, options: RequestOptions = {}) =>
      request<T>({ ...options, method: 'post', url: path, data: body }),
    put: <T = any>(path: string, body?: unknown, options: RequestOptions = {}) =>
      request<T>({ ...options, method: 'put', url: path, data: body }),
    patch: <T = any>(path: string, body?: unknown, options: RequestOptions = {}) =>
      request<T>({ ...options, method: 'patch', url: path, data: body }),
    /** The body, when given, goes out as JSON like with post. */
    delete: <T = any>(path: string, body?: unknown, options: RequestOptions = {}) =>
      request<T>({ ...options, method: 'delete', url: path, data: body }),
    /** Runs after a failed refresh cleared the tokens, before the page reloads (drop caches here). */
    onSignedOut(listener: SignedOutListener): () => void {
      signedOutListeners.add(listener);
      return () => signedOutListeners.delete(listener);
    },
    /** True while a refresh is in flight. */
    get refreshing() {
      return refreshing !== null;
    },
  };
}

export type AxiosClient = ReturnType<typeof createAxiosClient>;
