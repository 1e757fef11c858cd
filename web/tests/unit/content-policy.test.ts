import { describe, expect, it } from 'vitest';
import { framePolicy, pagePolicy } from '../../content-policy';

const directive = (policy: string, name: string) =>
  policy
    .split('; ')
    .find((d) => d.startsWith(`${name} `))
    ?.split(' ')
    .slice(1);

const SERVERS: Array<[string, Record<string, string>, string[]]> = [
  ['the default servers', {}, ['https://meet.tolvek.ru', 'https://localhost:8766']],
  ['the servers the build is given', { VITE_PROD_CONFERENCE_DOMAIN: 'meet.example.org', VITE_CONFERENCE_DOMAIN: 'localhost:9123' }, ['https://meet.example.org', 'https://localhost:9123']],
  ['one server for both sides, named once', { VITE_PROD_CONFERENCE_DOMAIN: 'localhost:8766' }, ['https://localhost:8766']],
];

describe('the page policy', () => {
  it.each(SERVERS)('lets scripts come from the application only, not the conference server: %s', (_name, env, servers) => {
    const policy = pagePolicy(env);
    expect(directive(policy, 'script-src')).toEqual(["'self'"]);
    for (const server of servers) expect(policy).not.toContain(server);
  });

  it.each([
    ['the default origins', {}, ['tolvek://call-frame', 'https://call-frame.tolvek.ru', 'http://127.0.0.1:8767']],
    ['the origins the build is given', { VITE_PROD_CALL_FRAME_ORIGIN: 'https://frame.example.org', VITE_CALL_FRAME_ORIGIN: 'http://127.0.0.1:9999' }, ['tolvek://call-frame', 'https://frame.example.org', 'http://127.0.0.1:9999']],
  ])('frames the call room\'s own origin and the backend\'s page: %s', (_name, env, frames) => {
    expect(directive(pagePolicy(env), 'frame-src')).toEqual(["'self'", ...frames, 'https://api.tolvek.ru', 'http://localhost:8765']);
  });

  it('frames a privacy-policy page of another address when the build names one', () => {
    expect(directive(pagePolicy({ VITE_PRIVACY_POLICY_URL: 'https://legal.example.org/policy.html' }), 'frame-src')).toContain('https://legal.example.org');
    expect(directive(pagePolicy({ VITE_PRIVACY_POLICY_URL: '/public/privacy-policy.html' }), 'frame-src')).not.toContain('/public/privacy-policy.html');
  });

  it('allows no plug-ins and no other base address', () => {
    expect(pagePolicy({}).split('; ')).toEqual(expect.arrayContaining(["object-src 'none'", "base-uri 'self'"]));
  });
});

describe('the call room frame\'s policy', () => {
  it.each(SERVERS)('lets scripts and frames come from itself and the conference server only: %s', (_name, env, servers) => {
    const policy = framePolicy(env);
    expect(directive(policy, 'script-src')).toEqual(["'self'", ...servers]);
    expect(directive(policy, 'frame-src')).toEqual(servers);
    expect(directive(policy, 'connect-src')).toEqual(servers);
  });

  it('fetches nothing else: everything unnamed is refused', () => {
    expect(framePolicy({}).split('; ')).toEqual(expect.arrayContaining(["default-src 'none'", "object-src 'none'", "base-uri 'none'", "form-action 'none'"]));
  });
});
