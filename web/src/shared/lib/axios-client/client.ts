import axios, { AxiosHeaders, type AxiosAdapter, type AxiosRequestConfig, type AxiosResponse } from 'axios';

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
function scrub(error: unknown): unknown {
  if (axios.isAxiosError(error)) {
    for (const config of [error.config, error.response?.config]) {
      const headers = config?.headers as AxiosHeaders | Record<string, unknown> | undefined;
      if (!headers) continue;
      if (headers instanceof AxiosHeaders) headers.delete('Authorization');
      else delete headers.Authorization;
    }
  }
  return error;
}

type Attempt = { config: AxiosRequestConfig; replayed: boolean; isRefresh: boolean };

export function createAxiosClient(deps: AxiosClientDeps) {
  const instance = axios.create({ adapter: deps.adapter, withCredentials: false, timeout: 0 });
  const signedOutListeners = new Set<SignedOutListener>();
  let refreshing: Promise<void> | null = null;

  const isOwnOrigin = (url: string) => {
    const base = deps.baseURL();
    const own = originOf(base, base);
    return own !== null && own === originOf(url, base);
  };

  async function signOut() {
    deps.clearTokens();
    for (const listener of signedOutListeners) {
      try {
        await listener();
      } catch (e) {
        console.error(e);
      }
    }
    deps.reload();
  }

  async function runRefresh(): Promise<void> {
    const tokens = deps.getTokens();
    const pair = deps.refreshClient();
    let answer: ResponseRecord | null = null;
    try {
      answer = await attempt({
        config: {
          method: 'post',
          url: REFRESH_PATH,
          data: {
            refresh_token: tokens?.refresh_token ?? '',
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
    if (!fresh || typeof fresh !== 'object' || Array.isArray(fresh) || typeof fresh.access_token !== 'string' || !fresh.access_token) {
      await signOut();
      throw new Error('token refresh failed');
    }
    deps.setTokens(fresh as AuthTokens);
    deps.sendAuth(fresh.access_token);
  }

  /** At most one refresh in flight; every 401 meanwhile waits for the same one. */
  function refresh(): Promise<void> {
    refreshing ??= runRefresh().finally(() => {
      refreshing = null;
    });
    return refreshing;
  }

  async function attempt<T>({ config, replayed, isRefresh }: Attempt): Promise<ResponseRecord<T>> {
    const url = joinUrl(deps.baseURL(), config.url ?? '');
    const sentWith = deps.getTokens()?.access_token || null;
    const headers = AxiosHeaders.from((config.headers ?? {}) as any);
    if (sentWith && isOwnOrigin(url)) {
      headers.set('Accept', 'application/json');
      headers.set('Authorization', `Bearer ${sentWith}`);
    }
    let response: AxiosResponse<T>;
    try {
      response = await instance.request<T>({ ...config, url, baseURL: undefined, headers });
    } catch (error) {
      scrub(error);
      if (isRefresh || replayed || !axios.isAxiosError(error) || error.response?.status !== 401) throw error;
      const current = deps.getTokens()?.access_token || null;
      if (!current) throw error;
      // Sent with a token that a finished refresh has already replaced: the replay alone will do.
      if (!(current !== sentWith && !refreshing)) {
        try {
          await refresh();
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
