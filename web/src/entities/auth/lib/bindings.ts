import { axios } from '@/shared/lib/axios-client';
import { appService } from '@/entities/app';
import { viewerStore } from '@/entities/viewer';
import { getClientId } from './client';
import { CITY_TIMEOUT, type ExchangeDeps, type StartDeps } from './service';

// Counted by the browser from the user's answer on: an open permission question still waits, but
// once the position is allowed the sign-in waits at most this long for it.
const POSITION_TIMEOUT = 1500;
// A position fixed in the last ten minutes will do, and comes at once.
const POSITION_MAX_AGE = 600000;

/** The reverse-geocoding service asked once at sign-in for the device's city. */
export const geocoderBase: string = import.meta.env.VITE_GEOCODER_BASE ?? 'https://nominatim.openstreetmap.org';

function redirectUri() {
  return `${appService.getUrls().clientBaseURL}/callback`;
}

export function startDeps(): StartDeps {
  const { backBaseURL, clientBaseURL } = appService.getUrls();
  return {
    backBaseURL,
    clientId: getClientId(clientBaseURL, appService.prodApi),
    redirectUri: redirectUri(),
    storage: sessionStorage,
    navigate: (url) => window.location.assign(url),
  };
}

type Position = { latitude: number; longitude: number };

function askPosition(): Promise<Position | undefined> {
  return new Promise((resolve) => {
    if (typeof navigator === 'undefined' || !navigator.geolocation) return resolve(undefined);
    navigator.geolocation.getCurrentPosition(
      (p) => resolve({ latitude: p.coords.latitude, longitude: p.coords.longitude }),
      () => resolve(undefined),
      { timeout: POSITION_TIMEOUT, maximumAge: POSITION_MAX_AGE },
    );
  });
}

let askedEarly: Promise<Position | undefined> | null = null;

/**
 * Starts asking for the position as the return page opens: the answer then comes while the
 * exchange still waits for its start, instead of after it.
 */
export function askPositionEarly(): void {
  askedEarly ??= askPosition();
}

export function exchangeDeps(): ExchangeDeps {
  const { backBaseURL, clientBaseURL } = appService.getUrls();
  return {
    backBaseURL,
    clientId: getClientId(clientBaseURL, appService.prodApi) ?? '',
    redirectUri: redirectUri(),
    prodApi: appService.prodApi,
    storage: sessionStorage,
    getDeviceName: () => appService.getDeviceName(),
    getPosition: () => {
      const position = askedEarly ?? askPosition();
      askedEarly = null;
      return position;
    },
    findCity: async (lat, lon) => {
      const { data } = await axios.get(`${geocoderBase.replace(/\/+$/, '')}/reverse`, {
        params: { format: 'json', lat, lon },
        withCredentials: false,
        timeout: CITY_TIMEOUT,
      });
      const city = data?.address?.city;
      return typeof city === 'string' && city ? city : undefined;
    },
    post: async (url, body, headers) => {
      const r = await axios.post(url, body, { headers, validateStatus: () => true });
      return { status: r.status, data: r.data };
    },
    setTokens: (tokens) => viewerStore.setStateOutsideComponent({ tokens }),
  };
}
