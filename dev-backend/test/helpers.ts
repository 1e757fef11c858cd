import { createHash, randomBytes } from 'node:crypto';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import WebSocket from 'ws';
import { loadConfig, type Config } from '../src/config.ts';
import { startServer, type RunningServer } from '../src/server.ts';

export const ANNA = 1;
export const IVAN = 2;
/** the private chat of Анна and Иван, with the long history */
export const ANNA_IVAN_CHAT = 1;

let webRoot: string | undefined;

/** what the server printed (its request log), kept instead of printed */
export const logs: string[] = [];
console.log = (...args: unknown[]) => void logs.push(args.join(' '));

export async function start(overrides: Partial<Config> = {}): Promise<RunningServer> {
  if (!webRoot) {
    webRoot = mkdtempSync(path.join(tmpdir(), 'web-'));
    writeFileSync(path.join(webRoot, 'index.html'), '<div id="root"></div>');
  }
  return startServer({ ...loadConfig({}), port: 0, webRoot, testControl: true, ...overrides });
}

export interface Answer<T = any> {
  status: number;
  body: T;
  headers: Headers;
}

export function client(base: string, token?: string) {
  const call = async (method: string, p: string, body?: unknown, headers: Record<string, string> = {}): Promise<Answer> => {
    const h: Record<string, string> = { ...headers };
    if (token) h.authorization = `Bearer ${token}`;
    let payload: BodyInit | undefined;
    if (body instanceof FormData) payload = body;
    else if (body !== undefined) {
      h['content-type'] = 'application/json';
      payload = JSON.stringify(body);
    }
    const res = await fetch(base + p, { method, headers: h, body: payload, redirect: 'manual' });
    const text = await res.text();
    let parsed: unknown = text;
    try {
      parsed = JSON.parse(text);
    } catch {
      /* not JSON */
    }
    return { status: res.status, body: parsed as any, headers: res.headers };
  };
  return {
    get: (p: string, headers?: Record<string, string>) => call('GET', p, undefined, headers),
    post: (p: string, body?: unknown, headers?: Record<string, string>) => call('POST', p, body, headers),
    patch: (p: string, body?: unknown) => call('PATCH', p, body),
    delete: (p: string, body?: unknown) => call('DELETE', p, body),
  };
}

export async function login(base: string, user: number | string, extra: Record<string, string> = {}) {
  const r = await client(base).post('/test/login', { user, ...extra });
  if (r.status !== 200) throw new Error(`login failed: ${r.status}`);
  return r.body as { access_token: string; refresh_token: string; session_id: string; user_id: number };
}

export function pkce() {
  const verifier = randomBytes(96).toString('base64url').replace(/[^A-Za-z0-9]/g, '').slice(0, 128).padEnd(128, 'a');
  return { verifier, challenge: createHash('sha256').update(verifier).digest('base64url') };
}

export interface AuthorizeParams {
  client_id: string;
  redirect_uri: string;
  state: string;
  code_challenge: string;
}

export function authorizeQuery(p: AuthorizeParams): string {
  return `client_id=${p.client_id}&redirect_uri=${p.redirect_uri}&response_type=code&scope=&state=${p.state}&code_challenge=${p.code_challenge}&code_challenge_method=S256&prompt=login`;
}

/** the sign-in page's form, submitted as the browser would; answers the redirect target */
export async function signIn(base: string, p: AuthorizeParams, choice: Record<string, string>): Promise<Response> {
  const form = new URLSearchParams({ ...p, response_type: 'code', code_challenge_method: 'S256', ...choice });
  return fetch(`${base}/oauth/authorize`, {
    method: 'POST',
    headers: { 'content-type': 'application/x-www-form-urlencoded' },
    body: form.toString(),
    redirect: 'manual',
  });
}

export interface Socket {
  ws: WebSocket;
  frames: any[];
  send(event: string, data: unknown): void;
  /** resolves with the first frame (seen or still to come) after `from` that passes the test */
  waitFor(test: (f: any) => boolean, from?: number): Promise<any>;
  close(): void;
}

export async function socket(base: string, token?: string): Promise<Socket> {
  const ws = new WebSocket(base.replace(/^http/, 'ws') + '/ws');
  const frames: any[] = [];
  const waiters: Array<{ test: (f: any) => boolean; from: number; resolve: (f: any) => void }> = [];
  ws.on('message', (raw) => {
    const f = JSON.parse(raw.toString());
    frames.push(f);
    for (const w of [...waiters]) {
      if (frames.length - 1 >= w.from && w.test(f)) {
        waiters.splice(waiters.indexOf(w), 1);
        w.resolve(f);
      }
    }
  });
  await new Promise<void>((resolve, reject) => {
    ws.once('open', () => resolve());
    ws.once('error', reject);
  });
  const s: Socket = {
    ws,
    frames,
    send: (event, data) => ws.send(JSON.stringify({ event, data })),
    waitFor: (test, from = 0) => {
      const seen = frames.slice(from).find(test);
      if (seen) return Promise.resolve(seen);
      return new Promise((resolve) => waiters.push({ test, from, resolve }));
    },
    close: () => ws.close(),
  };
  if (token) {
    s.send('Auth', { token });
    const reply = await s.waitFor((f) => f.event === 'Auth');
    if (!reply.success) throw new Error('socket sign-in refused');
  }
  return s;
}

export const event = (name: string) => (f: any) => f.event === name;
