/**
 * The video-conference server's host names (and ports) on each side. Plain, without the build's env
 * object, so that the build's page policy, which must let this server's script in, reads the same values.
 */
export function conferenceDomains(env: Record<string, unknown>): { production: string; development: string } {
  const text = (name: string) => {
    const v = env[name];
    return typeof v === 'string' && v !== '' ? v : undefined;
  };
  return {
    production: text('VITE_PROD_CONFERENCE_DOMAIN') ?? 'meet.tolvek.ru',
    development: text('VITE_CONFERENCE_DOMAIN') ?? 'localhost:8766',
  };
}
