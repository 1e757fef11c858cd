import type { Plugin } from 'vite';
import { conferenceDomains } from './src/shared/configs/conference';

/**
 * The page's content security policy. Scripts come only from the application itself and from the
 * conference server (the call room runs its "external_api.js" in the call page); no plug-ins, no other
 * base address. Every window shows this one page, so the call windows and the main window share it.
 */
export function pagePolicy(env: Record<string, unknown>): string {
  const { production, development } = conferenceDomains(env);
  const conference = [...new Set([production, development])].map((d) => `https://${d}`);
  return [`script-src 'self' ${conference.join(' ')}`, "object-src 'none'", "base-uri 'self'"].join('; ');
}

// Only the built page gets it: the development server's own inline scripts would be refused.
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
        if (!ctx.filename.endsWith('index.html')) return [];
        return [{ tag: 'meta', attrs: { 'http-equiv': 'Content-Security-Policy', content: pagePolicy(env) }, injectTo: 'head-prepend' }];
      },
    },
  };
};
