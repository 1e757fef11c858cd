import axios from 'axios';
import { appService } from '@/entities/app';
import { viewerStore } from '@/entities/viewer';
import { getClientId } from './client';
import type { ExchangeDeps, StartDeps } from './service';

const POSITION_TIMEOUT = 10000;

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

export function exchangeDeps(): ExchangeDeps {
  const { backBaseURL, clientBaseURL } = appService.getUrls();
  return {
    backBaseURL,
    clientId: getClientId(clientBaseURL, appService.prodApi) ?? '',
    redirectUri: redirectUri(),
    prodApi: appService.prodApi,
    storage: sessionStorage,
    getDeviceName: () => appService.getDeviceName(),
    getPosition: () =>
      new Promise((resolve) => {
        if (!navigator.geolocation) return resolve(undefined);
        navigator.geolocation.getCurrentPosition(
          (p) => resolve({ latitude: p.coords.latitude, longitude: p.coords.longitude }),
          () => resolve(undefined),
          // counted from the user's answer on: an open question still waits, but a system that
          // has no position source does not hold the sign-in forever
          { timeout: POSITION_TIMEOUT },
        );
      }),
    findCity: async (lat, lon) => {
      const { data } = await axios.get(`${geocoderBase.replace(/\/+$/, '')}/reverse`, {
        params: { format: 'json', lat, lon },
        withCredentials: false,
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
