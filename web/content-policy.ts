import type { Plugin } from 'vite';
import { callFrameOrigins, conferenceDomains } from './src/shared/configs/conference';

const unique = (items: string[]) => [...new Set(items)];
const originOf = (url: string | undefined) => {
  try {
    return url && /^[a-z][a-z0-9+.-]*:\/\//i.test(url) ? new URL(url).origin : undefined;
  } catch {
    return undefined;
  }
};
const conferenceOrigins = (env: Record<string, unknown>) => {
  const { production, development } = conferenceDomains(env);
  return unique([production, development]).map((d) => `https://${d}`);
};
const text = (env: Record<string, unknown>, name: string) => (typeof env[name] === 'string' ? (env[name] as string) : undefined);

/**
 * The page's content security policy. Scripts come only from the application itself: the conference
 * server's script runs in the call room's frame, at an origin of its own. Frames come from the application,
 * that frame's origin and the backend (its privacy-policy page); no plug-ins, no other base address. Every
 * window shows this one page, so the call windows and the main window share it.
 */
export function pagePolicy(env: Record<string, unknown>): string {
  const { host, production, development } = callFrameOrigins(env);
  const backend = [
    text(env, 'VITE_PROD_API_BASE') ?? 'https://api.tolvek.ru',
    text(env, 'VITE_API_BASE') ?? 'http://localhost:8765',
    text(env, 'VITE_PRIVACY_POLICY_URL'),
  ].map(originOf);
  const frames = unique([host, production, development, ...backend].filter((o): o is string => !!o));
  return ["script-src 'self'", `frame-src 'self' ${frames.join(' ')}`, "object-src 'none'", "base-uri 'self'"].join('; ');
}

/**
 * The call room frame's own policy: scripts only from itself and the conference server, frames only of that
 * server, nothing else fetched.
 */
export function framePolicy(env: Record<string, unknown>): string {
  const conference = conferenceOrigins(env).join(' ');
  return [
    "default-src 'none'",
    `script-src 'self' ${conference}`,
    `frame-src ${conference}`,
    "style-src 'self' 'unsafe-inline'",
    `img-src 'self' data: ${conference}`,
    `connect-src ${conference}`,
    "object-src 'none'",
    "base-uri 'none'",
    "form-action 'none'",
  ].join('; ');
}

const POLICIES: Record<string, (env: Record<string, unknown>) => string> = {
  'index.html': pagePolicy,
  'call-frame.html': framePolicy,
};

// Only the built pages get them: the development server's own inline scripts would be refused.
export const contentPolicy = (): Plugin => {
  let env: Record<string, unknown> = {};
  return {
    name: 'tolvek-content-policy',
    apply: 'build',
    configResolved(config) {
      env = config.env;
    },
    transformIndexHtml: {
      order: 'pre',
      handler(_html, ctx) {
        const page = Object.keys(POLICIES).find((name) => ctx.filename.endsWith(`/${name}`) || ctx.filename === name);
        if (!page) return [];
        return [{ tag: 'meta', attrs: { 'http-equiv': 'Content-Security-Policy', content: POLICIES[page](env) }, injectTo: 'head-prepend' }];
      },
    },
  };
};
