import { useEffect, useState } from 'react';
import { addresses } from '@/shared/configs/addresses';
import { hostIsRunning } from '@/shared/lib/host';
import { computeUrls, readProdApi, type Urls } from './urls';

const env = import.meta.env;

const isDev = !!env.DEV || env.VITE_DEBUG === '1' || env.VITE_DEBUG === 'true';
const prodApi = readProdApi(isDev, typeof localStorage === 'undefined' ? undefined : localStorage);

const place =
  typeof window !== 'undefined'
    ? window.location
    : { protocol: 'http:', hostname: 'localhost', host: 'localhost', origin: 'http://localhost', href: 'http://localhost/' };

// Fixed for the page's life: changing `prodApi` takes effect at the next load.
const urls: Urls = Object.freeze(computeUrls(place, { isDev, viteDevServer: !!env.DEV }, prodApi));

const refreshPair = prodApi ? addresses.production.refreshClient : addresses.development.refreshClient;

export type NetworkState = {
  online: boolean;
  effectiveType: string | undefined;
  speed: 'no' | 'slow' | 'fast';
  downlink: number | undefined;
};

type Connection = EventTarget & { effectiveType?: string; downlink?: number };

function readNetworkState(): NetworkState {
  const connection = (navigator as Navigator & { connection?: Connection }).connection;
  const downlink = connection?.downlink;
  return {
    online: navigator.onLine ?? false,
    effectiveType: connection?.effectiveType,
    downlink,
    speed: !downlink ? 'no' : downlink < 60 ? 'slow' : 'fast',
  };
}

function useNetworkState(): NetworkState {
  const [state, setState] = useState(readNetworkState);
  useEffect(() => {
    const update = () => setState(readNetworkState());
    const connection = (navigator as Navigator & { connection?: Connection }).connection;
    window.addEventListener('online', update);
    window.addEventListener('offline', update);
    connection?.addEventListener?.('change', update);
    return () => {
      window.removeEventListener('online', update);
      window.removeEventListener('offline', update);
      connection?.removeEventListener?.('change', update);
    };
  }, []);
  return state;
}

/** The operating system's name from the user agent, for pages outside the host. */
export function deviceNameFromUserAgent(userAgent: string): string | undefined {
  if (userAgent.includes('Mac')) return 'MacOS';
  if (userAgent.includes('Win')) return 'Windows';
  if (userAgent.includes('Linux')) return 'Linux';
  return undefined;
}

// The host bridge registers how to ask the host for the computer's name (keeps this module free of it).
let hostDeviceName: (() => Promise<string | undefined>) | null = null;

export const appService = {
  isDev,
  prodApi,
  /** True inside the desktop host (its page global exists). */
  get hostIsRunning() {
    return hostIsRunning();
  },
  getUrls: (): Urls => urls,
  getProjectInfo: () => ({ name: 'tolvek', version: '0.0.148' }),
  getRefreshClient: () => ({ client_id: refreshPair.clientId ?? '', client_secret: refreshPair.clientSecret ?? '' }),
  getNetworkState: useNetworkState,
  /** Inside the host the computer's name, else the operating system's from the user agent. */
  async getDeviceName(): Promise<string | undefined> {
    if (appService.hostIsRunning && hostDeviceName) return hostDeviceName();
    return deviceNameFromUserAgent(typeof navigator === 'undefined' ? '' : navigator.userAgent);
  },
  /** Called once by the host bridge at start-up. */
  registerHostDeviceName(provider: () => Promise<string | undefined>) {
    hostDeviceName = provider;
  },
};

export type AppService = typeof appService;
