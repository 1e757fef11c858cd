import { addresses } from '@/shared/configs/addresses';

export type Urls = {
  clientBaseURL: string;
  clientFullURL: string;
  backBaseURL: string;
  socketUrl: string;
};

export type BuildFlags = {
  /** A development build, or a release build with the debug setting on. */
  isDev: boolean;
  /** The page runs under the Vite dev server (the backend is elsewhere). */
  viteDevServer: boolean;
};

type Place = { protocol: string; hostname: string; origin: string; href: string; host: string };

const LOOPBACK = new Set(['localhost', '127.0.0.1', '[::1]', '::1']);

export function pageOrigin(place: Place): string {
  // Custom schemes can report an opaque origin; the scheme and host are what the page was loaded from.
  return place.origin && place.origin !== 'null' ? place.origin : `${place.protocol}//${place.host}`;
}

/**
 * A built bundle loaded over http from a loopback address is served by the development backend
 * (releases only ever run inside the host, from its own origin), so that origin is the API too.
 */
export function servedByDevelopmentBackend(place: Place, flags: BuildFlags): boolean {
  return !flags.viteDevServer && (place.protocol === 'http:' || place.protocol === 'https:') && LOOPBACK.has(place.hostname);
}

export function readProdApi(isDev: boolean, storage: Pick<Storage, 'getItem'> | undefined): boolean {
  if (!isDev) return true;
  try {
    return !!storage?.getItem('prodApi');
  } catch {
    return false;
  }
}

type Side = { explicit?: boolean; apiBase: string; socketUrl: string };

export function computeUrls(
  place: Place,
  flags: BuildFlags,
  prodApi: boolean,
  sides: { production: Side; development: Side } = addresses,
): Urls {
  const clientBaseURL = pageOrigin(place);
  const side = prodApi ? sides.production : sides.development;
  const switchedToProduction = flags.isDev && prodApi;
  if (!side.explicit && !switchedToProduction && servedByDevelopmentBackend(place, flags)) {
    const ws = place.protocol === 'https:' ? 'wss:' : 'ws:';
    return { clientBaseURL, clientFullURL: place.href, backBaseURL: clientBaseURL, socketUrl: `${ws}//${place.host}/ws` };
  }
  return {
    clientBaseURL,
    clientFullURL: place.href,
    backBaseURL: side.apiBase.replace(/\/+$/, ''),
    socketUrl: side.socketUrl,
  };
}
