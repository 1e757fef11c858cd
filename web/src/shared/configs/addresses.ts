/**
 * Every address the web client talks to, in one place.
 *
 * Which side is used (see `appService`):
 * - a release build uses the production values; a development build (Vite dev server, or any build
 *   with VITE_DEBUG=1) uses the development values unless local storage holds `prodApi`;
 * - a built bundle loaded over http from a loopback address is being served by the development
 *   backend (releases only run inside the host), so that origin is its API and `/ws` its socket.
 *   This is how the end-to-end build reaches the backend on whatever port the tests gave it. It does
 *   not apply when the API base of the side in use was set at build time, nor when a developer
 *   switched a development build to production with `prodApi`.
 *
 * Build-time overrides (Vite env): VITE_API_BASE and VITE_SOCKET_URL replace the development API base
 * and socket address, VITE_PROD_API_BASE and VITE_PROD_SOCKET_URL the production ones (VITE_CHAT_BOT_URL and
 * VITE_PROD_CHAT_BOT_URL the chat-bot service's, VITE_CALL_FRAME_ORIGIN and VITE_PROD_CALL_FRAME_ORIGIN the call
 * room frame's); VITE_CLIENT_ID,
 * VITE_CLIENT_SECRET and their VITE_PROD_ forms are the token-refresh client pairs.
 */
import { callFrameOrigins, conferenceDomains } from './conference';

const env: Record<string, unknown> = import.meta.env ?? {};
const envText = (name: string): string | undefined => {
  const v = env[name];
  return typeof v === 'string' && v !== '' ? v : undefined;
};

export const addresses = {
  production: {
    /** Set at build time: then these values hold wherever the page is served from. */
    explicit: !!envText('VITE_PROD_API_BASE'),
    apiBase: envText('VITE_PROD_API_BASE') ?? 'https://api.tolvek.ru',
    socketUrl: envText('VITE_PROD_SOCKET_URL') ?? 'wss://api.tolvek.ru/ws',
    chatBot: envText('VITE_PROD_CHAT_BOT_URL') ?? 'https://gpt.tolvek.ru',
    linkPreview: envText('VITE_PROD_LINK_PREVIEW_URL') ?? 'https://preview.tolvek.ru',
    refreshClient: {
      clientId: envText('VITE_PROD_CLIENT_ID') ?? '',
      clientSecret: envText('VITE_PROD_CLIENT_SECRET') ?? '',
    },
  },
  development: {
    explicit: !!envText('VITE_API_BASE'),
    apiBase: envText('VITE_API_BASE') ?? 'http://localhost:8765',
    socketUrl: envText('VITE_SOCKET_URL') ?? 'ws://localhost:8765/ws',
    /** Without an address of its own the bot is asked at the API base: the development backend serves it. */
    chatBot: envText('VITE_CHAT_BOT_URL') ?? null,
    /** Likewise the link-preview service. */
    linkPreview: envText('VITE_LINK_PREVIEW_URL') ?? null,
    refreshClient: {
      clientId: envText('VITE_CLIENT_ID') ?? '',
      clientSecret: envText('VITE_CLIENT_SECRET') ?? '',
    },
  },
  /** Host name (and port) of the video-conference server, on the same side as the API. */
  conferenceDomain: conferenceDomains(env),
  /** The origin of the call room's frame: in the host, and on each side in a browser. */
  callFrameOrigin: callFrameOrigins(env),
  /** The host's own origins. */
  appOrigin: 'tolvek://localhost',
  fileOrigin: 'tolvek-file://localhost',
  /** The operator's privacy-policy page shown on the profile; a path is read under the API base. */
  privacyPolicy: envText('VITE_PRIVACY_POLICY_URL') ?? '/public/privacy-policy.html',
  /** The operator's placeholder logo that the preview service gives for pages without a picture: never fetched. */
  previewPlaceholderLogo: envText('VITE_PREVIEW_PLACEHOLDER_LOGO') ?? 'https://preview.tolvek.ru/static/logo.png',
  /** Video host names recognised as video links in messages. */
  youTubeHosts: ['www.youtube.com', 'youtu.be'],
} as const;

export type Addresses = typeof addresses;
