import { describe, expect, it } from 'vitest';
import { pagePolicy } from '../../content-policy';

describe('the page policy', () => {
  it.each([
    ['the default servers', {}, ['https://meet.tolvek.ru', 'https://localhost:8766']],
    ['the servers the build is given', { VITE_PROD_CONFERENCE_DOMAIN: 'meet.example.org', VITE_CONFERENCE_DOMAIN: 'localhost:9123' }, ['https://meet.example.org', 'https://localhost:9123']],
    ['one server for both sides, named once', { VITE_PROD_CONFERENCE_DOMAIN: 'localhost:8766' }, ['https://localhost:8766']],
  ])('lets scripts come from the application and the conference server only: %s', (_name, env, servers) => {
    const scripts = pagePolicy(env)
      .split('; ')
      .find((d) => d.startsWith('script-src '))!
      .split(' ')
      .slice(1);
    expect(scripts).toEqual(["'self'", ...servers]);
  });

  it('allows no plug-ins and no other base address', () => {
    expect(pagePolicy({}).split('; ')).toEqual(expect.arrayContaining(["object-src 'none'", "base-uri 'self'"]));
  });
});
