import { isAxiosError } from '@/shared/lib/axios-client/library';

/** True when the request never got an answer: no network, or the server is gone. */
export function isConnectionFailure(error: unknown): boolean {
  return isAxiosError(error) && !error.response;
}

export const NO_CONNECTION = 'Нет соединения с сервером';

/** The backend's own words for a refused request, a lost connection as such, else a plain notice. */
export function failureText(error: unknown, fallback = 'Не удалось сохранить'): string {
  if (isConnectionFailure(error)) return NO_CONNECTION;
  if (isAxiosError(error)) {
    const body = error.response?.data as { message?: unknown; errors?: Record<string, unknown> } | undefined;
    const first = body?.errors && Object.values(body.errors).flat()[0];
    if (typeof first === 'string' && first) return first;
    if (typeof body?.message === 'string' && body.message) return body.message;
  }
  return fallback;
}
