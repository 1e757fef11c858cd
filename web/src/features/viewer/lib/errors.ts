import axios from 'axios';

/** The backend's own words for a refused request, else a plain notice. */
export function failureText(error: unknown, fallback = 'Не удалось сохранить'): string {
  if (axios.isAxiosError(error)) {
    const body = error.response?.data as { message?: unknown; errors?: Record<string, unknown> } | undefined;
    const first = body?.errors && Object.values(body.errors).flat()[0];
    if (typeof first === 'string' && first) return first;
    if (typeof body?.message === 'string' && body.message) return body.message;
  }
  return fallback;
}
