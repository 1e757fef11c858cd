import type { IncomingMessage, ServerResponse } from 'node:http';
import type { AddressInfo, Server } from 'node:net';
import Busboy from 'busboy';

export class HttpError extends Error {
  constructor(
    readonly status: number,
    message: string,
    readonly errors?: Record<string, string[]>,
  ) {
    super(message);
  }
}

export const badRequest = (message: string, field?: string) =>
  new HttpError(422, message, field ? { [field]: [message] } : undefined);
export const notFound = (what = 'Не найдено') => new HttpError(404, what);
export const forbidden = (message = 'Нет доступа') => new HttpError(403, message);

export function sendJson(res: ServerResponse, status: number, body: unknown): void {
  const text = JSON.stringify(body);
  res.writeHead(status, { 'content-type': 'application/json; charset=utf-8', 'cache-control': 'no-store' });
  res.end(text);
}

export function sendHtml(res: ServerResponse, status: number, html: string): void {
  res.writeHead(status, {
    'content-type': 'text/html; charset=utf-8',
    'cache-control': 'no-store',
    // the sign-in page must not be framed by another site (no form-action: the form's answer redirects to the app)
    'x-frame-options': 'DENY',
    'content-security-policy': "default-src 'none'; style-src 'unsafe-inline'; frame-ancestors 'none'",
  });
  res.end(html);
}

export interface PageMeta {
  current_page: number;
  last_page: number;
  per_page: number;
  total: number;
}

function positiveInt(value: string | null, fallback: number): number {
  if (value === null || value === '') return fallback;
  const n = Number.parseInt(value, 10);
  return Number.isFinite(n) && n > 0 ? n : fallback;
}

/** Page 0 (or anything below 1) is answered as page 1, so a first request for page 0 never repeats page 1. */
export function pageOf<T>(
  items: readonly T[],
  query: URLSearchParams,
  defaultPerPage: number,
  maxPerPage = 1000,
): { data: T[]; meta: PageMeta } {
  const perPage = Math.min(positiveInt(query.get('per_page'), defaultPerPage), maxPerPage);
  const page = positiveInt(query.get('page'), 1);
  const lastPage = Math.max(1, Math.ceil(items.length / perPage));
  const start = (page - 1) * perPage;
  return {
    data: items.slice(start, start + perPage),
    meta: { current_page: page, last_page: lastPage, per_page: perPage, total: items.length },
  };
}

const JSON_LIMIT = 1 << 20;

export async function readRaw(req: IncomingMessage, limit = JSON_LIMIT): Promise<Buffer> {
  const chunks: Buffer[] = [];
  let size = 0;
  for await (const chunk of req) {
    size += (chunk as Buffer).length;
    if (size > limit) throw new HttpError(413, 'Слишком большой запрос');
    chunks.push(chunk as Buffer);
  }
  return Buffer.concat(chunks);
}

/** JSON or url-encoded body as a plain object; an empty body is {}. */
export async function readBody(req: IncomingMessage): Promise<Record<string, unknown>> {
  const type = (req.headers['content-type'] ?? '').toLowerCase();
  if (type.startsWith('multipart/form-data')) {
    const form = await readForm(req);
    return Object.fromEntries([...form.fields].map(([k, v]) => [k, v.length === 1 ? v[0] : v]));
  }
  const raw = (await readRaw(req)).toString('utf8');
  if (raw.trim() === '') return {};
  if (type.startsWith('application/x-www-form-urlencoded')) {
    return Object.fromEntries(new URLSearchParams(raw));
  }
  let parsed: unknown;
  try {
    parsed = JSON.parse(raw);
  } catch {
    throw new HttpError(400, 'Тело запроса не JSON');
  }
  if (parsed === null || typeof parsed !== 'object' || Array.isArray(parsed)) {
    throw new HttpError(400, 'Тело запроса должно быть объектом');
  }
  return parsed as Record<string, unknown>;
}

export interface UploadedFile {
  field: string;
  filename: string;
  mime: string;
  data: Buffer;
}

export interface Form {
  fields: Map<string, string[]>;
  files: UploadedFile[];
}

export const UPLOAD_LIMITS = { fileSize: 50 * 1024 * 1024, files: 20, fields: 200 };

/**
 * A multipart file name as browsers (and fetch) write it: they escape only '"', CR and LF, as %22,
 * %0D and %0A, and send everything else as it is, "/" included.
 */
export function multipartFileName(raw: string): string {
  return raw.replace(/%(22|0D|0A)/gi, (m) => decodeURIComponent(m));
}

export function readForm(req: IncomingMessage): Promise<Form> {
  return new Promise((resolve, reject) => {
    let bb: Busboy.Busboy;
    try {
      // the name as sent: busboy would otherwise keep only what follows its last "/" or "\"
      bb = Busboy({ headers: req.headers, limits: UPLOAD_LIMITS, defParamCharset: 'utf8', preservePath: true });
    } catch {
      reject(new HttpError(400, 'Ожидалась форма multipart/form-data'));
      return;
    }
    const fields = new Map<string, string[]>();
    const parts: Array<{ field: string; filename: string; mime: string; chunks: Buffer[] }> = [];
    let failure: HttpError | null = null;
    bb.on('field', (name, value) => {
      const list = fields.get(name) ?? [];
      list.push(value);
      fields.set(name, list);
    });
    bb.on('file', (field, stream, info) => {
      // kept in arrival order; the bytes are whole once the form has closed
      const part = { field, filename: multipartFileName(info.filename || '') || 'file', mime: info.mimeType, chunks: [] as Buffer[] };
      parts.push(part);
      stream.on('data', (c: Buffer) => part.chunks.push(c));
      stream.on('limit', () => (failure = new HttpError(413, 'Файл слишком большой')));
    });
    bb.on('filesLimit', () => (failure = new HttpError(413, 'Слишком много файлов')));
    bb.on('error', () => reject(new HttpError(400, 'Повреждённая форма')));
    bb.on('close', () => {
      if (failure) return reject(failure);
      const files = parts.map(({ chunks, ...rest }) => ({ ...rest, data: Buffer.concat(chunks) }));
      resolve({ fields, files });
    });
    req.pipe(bb);
  });
}

export type Params = Record<string, string>;

export interface Route<C> {
  method: string;
  segments: string[];
  handler: (ctx: C, params: Params) => unknown | Promise<unknown>;
}

/**
 * A small path router. Path segments are percent-decoded one by one, so an encoded "/" stays inside its segment.
 * A parameter whose name ends in "Id" matches whole numbers only, which keeps "/chats/personal" apart from "/chats/:chatId".
 */
export class Router<C> {
  private routes: Route<C>[] = [];

  add(method: string, pattern: string, handler: Route<C>['handler']): this {
    this.routes.push({ method, segments: splitPath(pattern), handler });
    return this;
  }

  get(p: string, h: Route<C>['handler']) {
    return this.add('GET', p, h);
  }
  post(p: string, h: Route<C>['handler']) {
    return this.add('POST', p, h);
  }
  patch(p: string, h: Route<C>['handler']) {
    return this.add('PATCH', p, h);
  }
  delete(p: string, h: Route<C>['handler']) {
    return this.add('DELETE', p, h);
  }

  /** undefined when no route has this path; 'method' when the path exists with another method */
  match(method: string, rawPath: string): { route: Route<C>; params: Params } | 'method' | undefined {
    const segments = decodeSegments(rawPath);
    let pathKnown = false;
    let best: { route: Route<C>; params: Params; literals: number } | undefined;
    for (const route of this.routes) {
      if (route.segments.length !== segments.length) continue;
      const params: Params = {};
      let literals = 0;
      let ok = true;
      for (let i = 0; i < segments.length && ok; i++) {
        const pat = route.segments[i];
        const seg = segments[i];
        if (pat.startsWith(':')) {
          const name = pat.slice(1);
          if (name.endsWith('Id') && !/^\d{1,15}$/.test(seg)) ok = false;
          else params[name] = seg;
        } else if (pat === seg) literals++;
        else ok = false;
      }
      if (!ok) continue;
      pathKnown = true;
      if (route.method !== method) continue;
      if (!best || literals > best.literals) best = { route, params, literals };
    }
    if (best) return { route: best.route, params: best.params };
    return pathKnown ? 'method' : undefined;
  }
}

function splitPath(p: string): string[] {
  return p.split('/').filter((s) => s !== '');
}

function decodeSegments(rawPath: string): string[] {
  return splitPath(rawPath).map((s) => {
    try {
      return decodeURIComponent(s);
    } catch {
      throw new HttpError(400, 'Неверный адрес');
    }
  });
}

export function intOf(value: unknown): number | null {
  if (typeof value === 'number' && Number.isInteger(value)) return value;
  if (typeof value === 'string' && /^-?\d{1,15}$/.test(value.trim())) return Number(value);
  return null;
}

export function intList(value: unknown): number[] {
  const list = Array.isArray(value) ? value : value === undefined || value === null ? [] : [value];
  const out: number[] = [];
  for (const v of list) {
    const n = intOf(v);
    if (n === null) throw badRequest('Ожидался список чисел');
    if (!out.includes(n)) out.push(n);
  }
  return out;
}

export function textOf(value: unknown, max: number, field: string): string {
  if (value === undefined || value === null) return '';
  if (typeof value !== 'string') throw badRequest(`Поле ${field} должно быть строкой`, field);
  if (value.length > max) throw badRequest(`Поле ${field} длиннее ${max} символов`, field);
  return value;
}

export function boolOf(value: unknown): boolean {
  return value === true || value === 1 || value === '1' || value === 'true';
}

/** Listens on `host`:`port` (0: any free port) and resolves with the port taken; a port in use rejects. */
export async function listen(server: Server, port: number, host: string): Promise<number> {
  server.on('clientError', (_err, socket) => socket.destroy());
  await new Promise<void>((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => resolve());
  });
  return (server.address() as AddressInfo).port;
}
