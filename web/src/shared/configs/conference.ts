/**
 * The video-conference server's host names (and ports) on each side. Plain, without the build's env
 * object, so that the build's page policies, which must let this server's script in, read the same values.
 */
export function conferenceDomains(env: Record<string, unknown>): { production: string; development: string } {
  const text = envText(env);
  return {
    production: text('VITE_PROD_CONFERENCE_DOMAIN') ?? 'meet.tolvek.ru',
    development: text('VITE_CONFERENCE_DOMAIN') ?? 'localhost:8766',
  };
}

/**
 * Where the call room's frame is served: an origin apart from the application's, so that the conference
 * server's script, which runs there, reaches neither the stored tokens nor the socket. The host serves it
 * under its own scheme; in a browser it is a second address of the server that serves the client (the
 * development backend with CALL_FRAME_PORT).
 */
export function callFrameOrigins(env: Record<string, unknown>): { host: string; production: string; development: string } {
  const text = envText(env);
  return {
    host: 'tolvek://call-frame',
    production: text('VITE_PROD_CALL_FRAME_ORIGIN') ?? 'https://call-frame.tolvek.ru',
    development: text('VITE_CALL_FRAME_ORIGIN') ?? 'http://127.0.0.1:8767',
  };
}

/** The frame's page at its origin. */
export const CALL_FRAME_PAGE = '/call-frame.html';

const envText = (env: Record<string, unknown>) => (name: string) => {
  const v = env[name];
  return typeof v === 'string' && v !== '' ? v : undefined;
};
