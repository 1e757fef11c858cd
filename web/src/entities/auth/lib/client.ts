// Which OAuth client this page signs in as depends on where the page was loaded from.
export interface ClientOrigins {
  /** the public web client's origin */
  publicWeb: string;
  /** the host's origin as the Windows web view serves it */
  hostWindows: string;
  /** the host's origin on other systems: its own scheme under localhost */
  hostOther: string;
}

export const clientOrigins: ClientOrigins = {
  publicWeb: import.meta.env.VITE_PUBLIC_WEB_ORIGIN ?? 'https://web.tolvek.app',
  hostWindows: import.meta.env.VITE_HOST_WINDOWS_ORIGIN ?? 'https://tolvek.localhost',
  hostOther: import.meta.env.VITE_HOST_ORIGIN ?? 'tolvek://localhost',
};

/** Client secrets are build settings; they are empty unless the build provides them. */
export const clientSecrets: Record<string, string> = {
  '8': import.meta.env.VITE_CLIENT_SECRET_8 ?? '',
  '9': import.meta.env.VITE_CLIENT_SECRET_9 ?? '',
  '10': import.meta.env.VITE_CLIENT_SECRET_10 ?? '',
  '13': import.meta.env.VITE_CLIENT_SECRET_13 ?? '',
};

function hostName(origin: string): string | undefined {
  const m = /^[a-z][a-z0-9+.-]*:\/\/(\[[^\]]*\]|[^/:?#]*)/i.exec(origin);
  return m?.[1].toLowerCase();
}

function sameOrigin(a: string, b: string): boolean {
  return a.replace(/\/+$/, '').toLowerCase() === b.replace(/\/+$/, '').toLowerCase();
}

/**
 * The client id for a page origin. Origins are compared whole; the development-server row takes
 * only an origin whose host name is localhost itself or a name under it, so a foreign host that
 * merely contains the word never passes as ours.
 */
export function getClientId(origin: string, prodApi: boolean, origins: ClientOrigins = clientOrigins): string | undefined {
  const pick = (prod: string, dev: string) => (prodApi ? prod : dev);
  if (sameOrigin(origin, origins.publicWeb)) return pick('9', '15');
  if (sameOrigin(origin, origins.hostWindows)) return pick('10', '9');
  if (sameOrigin(origin, origins.hostOther)) return pick('13', '10');
  const host = hostName(origin);
  if (host === 'localhost' || host?.endsWith('.localhost')) return pick('8', '7');
  return undefined;
}

/** Clients "7" and "15" have no secret; the others carry theirs when the build has one. */
export function getClientSecret(clientId: string): string | undefined {
  if (!(clientId in clientSecrets)) return undefined;
  return clientSecrets[clientId];
}
