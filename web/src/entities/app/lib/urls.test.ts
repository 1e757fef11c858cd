import { computeUrls, readProdApi } from './urls';

const at = (href: string) => {
  const u = new URL(href);
  return { protocol: u.protocol, hostname: u.hostname, host: u.host, origin: u.origin, href };
};

describe('endpoint choice', () => {
  const storage = (v: string | null) => ({ getItem: () => v });

  it.each([
    ['release ignores the flag', false, null, true],
    ['release with the flag', false, 'true', true],
    ['development without the flag', true, null, false],
    ['development with the flag', true, 'true', true],
    ['development with an empty flag', true, '', false],
  ])('%s', (_, isDev, flag, expected) => {
    expect(readProdApi(isDev, storage(flag))).toBe(expected);
  });

  it.each([
    ['the development backend serving the build', 'http://localhost:41234/chats/all', { isDev: false, viteDevServer: false }, true, 'http://localhost:41234', 'ws://localhost:41234/ws'],
    ['the host, release', 'tolvek://localhost/main', { isDev: false, viteDevServer: false }, true, 'https://api.tolvek.ru', 'wss://api.tolvek.ru/ws'],
    ['the host, development', 'tolvek://localhost/main', { isDev: true, viteDevServer: false }, false, 'http://localhost:8765', 'ws://localhost:8765/ws'],
    ['the dev server', 'http://localhost:5173/', { isDev: true, viteDevServer: true }, false, 'http://localhost:8765', 'ws://localhost:8765/ws'],
  ])('%s', (_, href, flags, prodApi, back, socket) => {
    const urls = computeUrls(at(href), flags, prodApi);
    expect(urls.backBaseURL).toBe(back);
    expect(urls.socketUrl).toBe(socket);
    expect(urls.clientFullURL).toBe(href);
  });

  it.each([
    ['an explicit development base wins over the serving origin', { isDev: true, viteDevServer: false }, false, { development: 'http://10.0.0.1:1' }, 'http://10.0.0.1:1'],
    ['an explicit production base wins over the serving origin', { isDev: false, viteDevServer: false }, true, { production: 'https://p.example' }, 'https://p.example'],
    ['a development build switched to production stays there', { isDev: true, viteDevServer: false }, true, {}, 'https://api.tolvek.ru'],
    ['a development build without overrides uses the serving origin', { isDev: true, viteDevServer: false }, false, {}, 'http://localhost:41234'],
  ])('%s', (_, flags, prodApi, explicit: { development?: string; production?: string }, back) => {
    const side = (apiBase: string | undefined, fallback: string) =>
      apiBase ? { explicit: true, apiBase, socketUrl: 'ws://x/ws' } : { explicit: false, apiBase: fallback, socketUrl: 'ws://x/ws' };
    const sides = { production: side(explicit.production, 'https://api.tolvek.ru'), development: side(explicit.development, 'http://localhost:8765') };
    expect(computeUrls(at('http://localhost:41234/'), flags, prodApi, sides).backBaseURL).toBe(back);
  });

  it('takes the scheme and host when the origin is opaque', () => {
    const urls = computeUrls({ ...at('tolvek://localhost/x'), origin: 'null' }, { isDev: false, viteDevServer: false }, true);
    expect(urls.clientBaseURL).toBe('tolvek://localhost');
  });
});

describe('device name outside the host', () => {
  it.each([
    ['Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7)', 'MacOS'],
    ['Mozilla/5.0 (Windows NT 10.0; Win64; x64)', 'Windows'],
    ['Mozilla/5.0 (X11; Linux x86_64)', 'Linux'],
    ['Mozilla/5.0 (X11; FreeBSD amd64)', undefined],
  ])('%s', async (ua, name) => {
    const { deviceNameFromUserAgent } = await import('./service');
    expect(deviceNameFromUserAgent(ua)).toBe(name);
  });
});
