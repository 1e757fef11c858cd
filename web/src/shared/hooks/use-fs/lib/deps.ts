// What the media cache needs of the session and the endpoints.
import { appService } from '@/entities/app';
import { viewerStore } from '@/entities/viewer';

export function accessToken(): string | null {
  const token = viewerStore.getState().tokens.value?.access_token;
  return token ? token : null;
}

export function apiBase(): string {
  return appService.getUrls().backBaseURL;
}
