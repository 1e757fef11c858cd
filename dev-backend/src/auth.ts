import { createHash, randomUUID } from 'node:crypto';
import type { IncomingMessage, ServerResponse } from 'node:http';
import type { App } from './app.ts';
import { iso, type SessionRec, type UserRec } from './db.ts';
import { HttpError, readBody, sendHtml, sendJson } from './http.ts';
import { safeEqual, type Grant } from './tokens.ts';

// OAuth 2.0 authorization code with PKCE (S256), the refresh with rotation, and the bearer check of the API.

/** the sign-in clients; a client with a secret must send it */
export const CLIENT_IDS = ['7', '8', '9', '10', '13', '15'] as const;
const PUBLIC_WEB_CLIENTS = new Set(['9', '15']);

export function clientHasSecret(app: App, clientId: string): boolean {
  return clientId in app.config.clientSecrets;
}

/** Return addresses a client may be sent back to: "/callback" on a localhost origin, or on the public web origin. */
export function redirectAllowed(app: App, clientId: string, uri: string): boolean {
  if (!(CLIENT_IDS as readonly string[]).includes(clientId)) return false;
  let url: URL;
  try {
    url = new URL(uri);
  } catch {
    return false;
  }
  if (url.pathname !== '/callback' || url.search || url.hash || url.username || url.password) return false;
  const host = url.hostname;
  if (host === 'localhost' || host.endsWith('.localhost')) return true;
  return PUBLIC_WEB_CLIENTS.has(clientId) && url.origin === app.config.publicWebOrigin;
}

const VERIFIER = /^[A-Za-z0-9\-._~]{43,128}$/;

export function challengeOf(verifier: string): string {
  return createHash('sha256').update(verifier).digest('base64url');
}

function esc(s: string): string {
  return s.replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`);
}

interface AuthorizeRequest {
  client_id: string;
  redirect_uri: string;
  state: string;
  code_challenge: string;
}

function authorizeRequest(app: App, params: URLSearchParams | Record<string, unknown>): AuthorizeRequest | string {
  const get = (k: string) => {
    const v = params instanceof URLSearchParams ? params.get(k) : params[k];
    return typeof v === 'string' ? v : '';
  };
  const req = {
    client_id: get('client_id'),
    redirect_uri: get('redirect_uri'),
    state: get('state'),
    code_challenge: get('code_challenge'),
  };
  if (!(CLIENT_IDS as readonly string[]).includes(req.client_id)) return 'Неизвестное приложение';
  if (!redirectAllowed(app, req.client_id, req.redirect_uri)) return 'Недопустимый адрес возврата';
  if (get('response_type') !== 'code') return 'Неподдерживаемый тип ответа';
  if (get('code_challenge_method') !== 'S256' || !/^[A-Za-z0-9_-]{43}$/.test(req.code_challenge)) {
    return 'Нужен код проверки S256';
  }
  if (req.state.length > 512) return 'Слишком длинный state';
  return req;
}

function demoUsers(app: App): UserRec[] {
  return [...app.db.users.values()].filter((u) => !u.deleted_at);
}

function userLabel(u: UserRec): string {
  const name = `${u.first_name} ${u.last_name}`.trim() || 'Новый пользователь';
  const nick = u.nickname ? `@${u.nickname}` : 'без никнейма';
  return `<span><b>${esc(name)}</b><small>${esc(nick)}</small></span><small>${esc(u.phone)}</small>`;
}

function signInPage(app: App, req: AuthorizeRequest, error = ''): string {
  const hidden = ['client_id', 'redirect_uri', 'state', 'code_challenge']
    .map((k) => `<input type="hidden" name="${k}" value="${esc(req[k as keyof AuthorizeRequest])}">`)
    .join('') +
    '<input type="hidden" name="response_type" value="code"><input type="hidden" name="code_challenge_method" value="S256">';
  const users = demoUsers(app)
    .map((u) => `<button class="user" type="submit" name="user_id" value="${u.id}" data-user-id="${u.id}">${userLabel(u)}</button>`)
    .join('');
  return `<!doctype html>
<html lang="ru"><head><meta charset="utf-8"><meta name="viewport" content="width=device-width, initial-scale=1">
<title>Вход в Tolvek</title>
<style>
  body { margin: 0; min-height: 100vh; display: flex; align-items: center; justify-content: center; font: 15px/1.4 system-ui, sans-serif; background: #eef1f6; color: #1d2330; }
  main { width: 400px; max-width: calc(100vw - 32px); background: #fff; border-radius: 18px; padding: 28px; box-shadow: 0 8px 30px rgba(20,30,60,.12); }
  h1 { font-size: 22px; margin: 0 0 4px; } p { margin: 0 0 16px; color: #6b7385; }
  .user { display: flex; justify-content: space-between; align-items: center; gap: 12px; width: 100%; padding: 10px 14px; margin: 0 0 6px; border: 1px solid #dde2ec; border-radius: 10px; background: #f8f9fc; font: inherit; cursor: pointer; text-align: left; }
  .user:hover, .user:focus-visible { background: #e8efff; border-color: #8aa8ff; outline: none; }
  .user b { display: block; font-weight: 600; } .user small { color: #6b7385; font-size: 13px; }
  .users { max-height: 320px; overflow: auto; margin-bottom: 18px; }
  label { display: block; margin: 10px 0 4px; color: #6b7385; font-size: 13px; }
  input[type=tel], input[type=text] { width: 100%; box-sizing: border-box; padding: 10px 12px; border: 1px solid #dde2ec; border-radius: 10px; font: inherit; }
  .primary { width: 100%; margin-top: 14px; padding: 11px; border: 0; border-radius: 10px; background: #3b6cff; color: #fff; font: inherit; font-weight: 600; cursor: pointer; }
  .error { color: #d62d57; margin: 0 0 12px; }
</style></head>
<body><main>
  <h1>Вход в Tolvek</h1>
  <p>Выберите демо-пользователя или войдите по номеру телефона.</p>
  ${error ? `<p class="error" role="alert">${esc(error)}</p>` : ''}
  <form method="post" action="authorize">${hidden}<div class="users">${users}</div></form>
  <form method="post" action="authorize">${hidden}
    <label for="phone">Номер телефона</label><input id="phone" name="phone" type="tel" placeholder="+79990000000" autocomplete="tel">
    <label for="code">Код из СМС</label><input id="code" name="code" type="text" inputmode="numeric" placeholder="•••••" autocomplete="one-time-code">
    <button class="primary" type="submit">Войти</button>
  </form>
</main></body></html>`;
}

function errorPage(message: string): string {
  return `<!doctype html><html lang="ru"><head><meta charset="utf-8"><title>Ошибка входа</title></head><body><h1>Ошибка входа</h1><p>${esc(message)}</p></body></html>`;
}

export function handleAuthorizePage(app: App, url: URL, res: ServerResponse): void {
  const req = authorizeRequest(app, url.searchParams);
  if (typeof req === 'string') return sendHtml(res, 400, errorPage(req));
  sendHtml(res, 200, signInPage(app, req));
}

export function normalizePhone(input: string): string | null {
  const digits = input.replace(/[^\d]/g, '');
  if (digits.length === 11 && (digits[0] === '7' || digits[0] === '8')) return `+7${digits.slice(1)}`;
  if (digits.length === 10) return `+7${digits}`;
  return null;
}

export async function handleAuthorizeSubmit(app: App, req: IncomingMessage, res: ServerResponse): Promise<void> {
  const body = await readBody(req);
  const ar = authorizeRequest(app, body);
  if (typeof ar === 'string') return sendHtml(res, 400, errorPage(ar));
  let user: UserRec | undefined;
  if (typeof body.user_id === 'string' && body.user_id !== '') {
    user = app.db.users.get(Number(body.user_id));
    if (!user || user.deleted_at) return sendHtml(res, 400, signInPage(app, ar, 'Пользователь не найден'));
  } else {
    const phone = normalizePhone(typeof body.phone === 'string' ? body.phone : '');
    if (!phone) return sendHtml(res, 400, signInPage(app, ar, 'Введите номер телефона: +7 и 10 цифр'));
    if (!safeEqual(typeof body.code === 'string' ? body.code.trim() : '', app.config.demoCode)) {
      return sendHtml(res, 400, signInPage(app, ar, 'Неверный код'));
    }
    // a number without an account signs up: the new account fills its profile on first run
    user = app.db.userByPhone(phone) ?? app.db.addUser({ first_name: '', last_name: '', phone });
  }
  const code = app.tokens.newCode({ userId: user.id, clientId: ar.client_id, redirectUri: ar.redirect_uri, challenge: ar.code_challenge });
  const target = new URL(ar.redirect_uri);
  target.searchParams.set('code', code);
  target.searchParams.set('state', ar.state);
  res.writeHead(302, { location: target.toString(), 'cache-control': 'no-store' }).end();
}

function oauthError(res: ServerResponse, status: number, error: string, description: string): void {
  sendJson(res, status, { error, error_description: description, message: description });
}

function headerText(req: IncomingMessage, name: string, fallback: string): string {
  const raw = req.headers[name];
  let text = (Array.isArray(raw) ? raw[0] : raw)?.trim().slice(0, 200);
  if (!text) return fallback;
  // raw UTF-8 bytes arrive as latin1 characters
  if (/[^\x00-\x7f]/.test(text)) text = Buffer.from(text, 'latin1').toString('utf8');
  // stored percent-encoded the way the client sends it, whether it came encoded or not
  try {
    return encodeURI(decodeURI(text));
  } catch {
    return encodeURI(text);
  }
}

function osOf(ua: string): string {
  if (/Windows/i.test(ua)) return 'Windows';
  if (/Mac OS X|Macintosh/i.test(ua)) return 'MacOS';
  if (/Android/i.test(ua)) return 'Android';
  if (/iPhone|iPad|iOS/i.test(ua)) return 'iOS';
  if (/Linux|X11/i.test(ua)) return 'Linux';
  return 'unknown';
}

function browserOf(ua: string): string {
  if (/QtWebEngine/i.test(ua)) return 'Tolvek';
  if (/Edg\//.test(ua)) return 'Edge';
  if (/Firefox\//.test(ua)) return 'Firefox';
  if (/Chrome\//.test(ua)) return 'Chrome';
  if (/Safari\//.test(ua)) return 'Safari';
  return 'unknown';
}

export function createSession(app: App, userId: number, req?: IncomingMessage, device?: { device_name?: string; location?: string }): SessionRec {
  const ua = (req?.headers['user-agent'] as string | undefined) ?? '';
  const now = iso();
  const os = osOf(ua);
  const session: SessionRec = {
    id: randomUUID(),
    user_id: userId,
    os_name: os,
    browser: browserOf(ua),
    device_name: device?.device_name ?? (req ? headerText(req, 'x-device-name', encodeURI(os)) : 'unknown'),
    location: device?.location ?? (req ? headerText(req, 'x-coords', '') : ''),
    created_at: now,
    updated_at: now,
  };
  app.db.sessions.set(session.id, session);
  return session;
}

export async function handleTokenExchange(app: App, req: IncomingMessage, res: ServerResponse): Promise<void> {
  const body = await readBody(req);
  const str = (k: string) => (typeof body[k] === 'string' ? (body[k] as string) : '');
  if (str('grant_type') !== 'authorization_code') {
    return oauthError(res, 400, 'unsupported_grant_type', 'Поддерживается только authorization_code');
  }
  const clientId = str('client_id');
  if (!(CLIENT_IDS as readonly string[]).includes(clientId)) return oauthError(res, 401, 'invalid_client', 'Неизвестное приложение');
  if (clientHasSecret(app, clientId) && !safeEqual(str('client_secret'), app.config.clientSecrets[clientId])) {
    return oauthError(res, 401, 'invalid_client', 'Неверный секрет приложения');
  }
  const code = app.tokens.takeCode(str('code'));
  if (!code) return oauthError(res, 400, 'invalid_grant', 'Код входа недействителен или уже использован');
  if (code.clientId !== clientId) return oauthError(res, 400, 'invalid_grant', 'Код выдан другому приложению');
  if (code.redirectUri !== str('redirect_uri')) return oauthError(res, 400, 'invalid_grant', 'Адрес возврата не совпадает');
  const verifier = str('code_verifier');
  if (!VERIFIER.test(verifier) || !safeEqual(challengeOf(verifier), code.challenge)) {
    return oauthError(res, 400, 'invalid_grant', 'Код проверки не подходит');
  }
  const user = app.db.users.get(code.userId);
  if (!user || user.deleted_at) return oauthError(res, 400, 'invalid_grant', 'Пользователь не найден');
  const session = createSession(app, user.id, req);
  sendJson(res, 200, app.tokens.issue(user.id, session.id));
}

/** The refresh answers inside `data`. It needs no valid bearer: the expired one comes along by design. */
export async function handleRefresh(app: App, req: IncomingMessage, res: ServerResponse): Promise<void> {
  const body = await readBody(req);
  if (body.grant_type !== 'refresh_token' || typeof body.refresh_token !== 'string') {
    return oauthError(res, 400, 'invalid_request', 'Нужен refresh_token');
  }
  const pair = app.tokens.rotate(body.refresh_token);
  if (!pair) return oauthError(res, 401, 'invalid_grant', 'Токен обновления недействителен');
  const session = app.db.sessions.get(pair.sessionId);
  const user = app.db.users.get(pair.userId);
  if (!session || !user || user.deleted_at) {
    app.tokens.revokeSession(pair.sessionId);
    return oauthError(res, 401, 'invalid_grant', 'Сессия завершена');
  }
  session.updated_at = iso();
  const { userId: _u, sessionId: _s, ...tokens } = pair;
  sendJson(res, 200, { data: tokens });
}

export function bearerOf(req: IncomingMessage): string | null {
  const h = req.headers.authorization;
  if (!h) return null;
  const m = /^Bearer\s+(\S+)$/i.exec(h);
  return m ? m[1] : null;
}

/** the signed-in user and session of a request, or a 401 */
export function authenticate(app: App, token: string | null): Grant & { user: UserRec; session: SessionRec } {
  if (!token) throw new HttpError(401, 'Unauthenticated.');
  const check = app.tokens.checkAccess(token);
  if (!check.ok) throw new HttpError(401, 'Unauthenticated.');
  const user = app.db.users.get(check.grant.userId);
  const session = app.db.sessions.get(check.grant.sessionId);
  if (!user || user.deleted_at || !session) throw new HttpError(401, 'Unauthenticated.');
  return { ...check.grant, user, session };
}
