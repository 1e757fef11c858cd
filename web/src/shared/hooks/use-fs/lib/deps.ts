import { addresses } from '@/shared/configs/addresses';

// What the media cache needs of the session and the endpoints.
// Stand-in until the viewer store and the endpoint record are merged: both read the same sources.
export function accessToken(): string | null {
  try {
    const stored = JSON.parse(localStorage.getItem('viewer_storage') ?? 'null');
    const token = stored?.tokens?.access_token;
    return typeof token === 'string' && token !== '' ? token : null;
  } catch {
    return null;
  }
}

export function apiBase(): string {
  return addresses.development.apiBase;
}
