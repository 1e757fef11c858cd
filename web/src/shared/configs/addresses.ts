/**
 * Every address the web client talks to, in one place. Production values are used unless this is a
 * development build without the `prodApi` local-storage flag (see `appService`).
 *
 * Build-time overrides (Vite env): VITE_API_BASE and VITE_SOCKET_URL replace the development API base
 * and socket address; VITE_PROD_API_BASE and VITE_PROD_SOCKET_URL the production ones.
 */
const env: Record<string, unknown> = import.meta.env ?? {};
const envText = (name: string): string | undefined => {
  const v = env[name];
  return typeof v === 'string' && v !== '' ? v : undefined;
};

export const addresses = {
  production: {
    apiBase: envText('VITE_PROD_API_BASE') ?? 'https://api.tolvek.ru',
    socketUrl: envText('VITE_PROD_SOCKET_URL') ?? 'wss://api.tolvek.ru/ws',
    refreshClient: {
      clientId: envText('VITE_PROD_CLIENT_ID') ?? '',
      clientSecret: envText('VITE_PROD_CLIENT_SECRET') ?? '',
    },
  },
  development: {
    apiBase: envText('VITE_API_BASE') ?? 'http://localhost:8765',
    socketUrl: envText('VITE_SOCKET_URL') ?? 'ws://localhost:8765/ws',
    refreshClient: {
      clientId: envText('VITE_CLIENT_ID') ?? '',
      clientSecret: envText('VITE_CLIENT_SECRET') ?? '',
    },
  },
  /** The host's own origins. */
  appOrigin: 'tolvek://localhost',
  fileOrigin: 'tolvek-file://localhost',
  /** Video host names recognised as video links in messages. */
  youTubeHosts: ['www.youtube.com', 'youtu.be'],
} as const;

export type Addresses = typeof addresses;
