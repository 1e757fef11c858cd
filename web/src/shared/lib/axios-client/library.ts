import type { AxiosError, AxiosRequestConfig, AxiosStatic } from 'axios';
import { loadOnce } from '@/shared/lib/helpers/load-once';

// The HTTP library is not needed to draw the cached screen: it comes as a script of its own, fetched
// with the first request (or in idle time).
export const loadAxios: () => Promise<AxiosStatic> = loadOnce(() => import('axios').then((m) => m.default));

/** What the library's own check says, without the library: its errors carry the mark. */
export function isAxiosError<T = unknown>(error: unknown): error is AxiosError<T> {
  return !!error && typeof error === 'object' && (error as { isAxiosError?: unknown }).isAxiosError === true;
}

/** The plain client for other services: no base address, no token, no refresh. */
export const axios: Pick<AxiosStatic, 'isAxiosError' | 'request' | 'get' | 'post'> = {
  isAxiosError: isAxiosError as AxiosStatic['isAxiosError'],
  request: (async (config: AxiosRequestConfig) => (await loadAxios()).request(config)) as AxiosStatic['request'],
  get: (async (url: string, config?: AxiosRequestConfig) => (await loadAxios()).get(url, config)) as AxiosStatic['get'],
  post: (async (url: string, body?: unknown, config?: AxiosRequestConfig) => (await loadAxios()).post(url, body, config)) as AxiosStatic['post'],
};
