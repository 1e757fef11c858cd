import http from 'node:http';
import type { AddressInfo } from 'node:net';
import { WebSocketServer } from 'ws';
import { accountRoutes } from './api/account.ts';
import { chatRoutes } from './api/chats.ts';
import type { Ctx } from './api/context.ts';
import { directoryRoutes } from './api/directory.ts';
import { messageRoutes } from './api/messages.ts';
import { serveBlob } from './api/uploads.ts';
import { App } from './app.ts';
import { authenticate, bearerOf, handleAuthorizePage, handleAuthorizeSubmit, handleRefresh, handleTokenExchange } from './auth.ts';
import type { Config } from './config.ts';
import { controlRoutes, type ControlCtx } from './control.ts';
import { iso } from './db.ts';
import { HttpError, Router, sendJson } from './http.ts';
import { attachSocket } from './live.ts';
import { landscapePng } from './media.ts';
import { privacyPolicyPage } from './policy.ts';
import { NO_CONTENT, serviceRoutes } from './services.ts';
import { serveWebClient } from './static.ts';

export interface RunningServer {
  port: number;
  url: string;
  app: App;
  close(): Promise<void>;
}

function cors(req: http.IncomingMessage, res: http.ServerResponse) {
  const origin = req.headers.origin;
  res.setHeader('Access-Control-Allow-Origin', origin ?? '*');
  res.setHeader('Vary', 'Origin');
  res.setHeader('Access-Control-Allow-Methods', 'GET,POST,PUT,PATCH,DELETE,OPTIONS');
  res.setHeader(
    'Access-Control-Allow-Headers',
    req.headers['access-control-request-headers'] ?? 'authorization,content-type,accept,x-device-name,x-coords',
  );
}

const publicFiles = new Map([
  ['/public/preview/example.png', { bytes: landscapePng(1, 240, 160), mime: 'image/png' }],
  ['/public/privacy-policy.html', privacyPolicyPage],
]);

function buildApi(): Router<Ctx> {
  const r = new Router<Ctx>();
  accountRoutes(r);
  chatRoutes(r);
  messageRoutes(r);
  directoryRoutes(r);
  return r;
}

export async function startServer(config: Config): Promise<RunningServer> {
  const app = new App(config);
  const api = buildApi();
  const services = serviceRoutes();
  const control = controlRoutes();

  const handle = async (req: http.IncomingMessage, res: http.ServerResponse) => {
    const url = new URL(req.url ?? '/', 'http://localhost');
    const path = url.pathname;
    const method = req.method ?? 'GET';
    if (path === '/health') return sendJson(res, 200, { status: 'ok' });

    if (path === '/test' || path.startsWith('/test/')) {
      if (!config.testControl) return sendJson(res, 404, { message: 'Не найдено' });
      const hit = control.match(method, path);
      if (!hit || hit === 'method') return sendJson(res, hit ? 405 : 404, { message: 'Не найдено' });
      const body = await hit.route.handler({ app, req, res, url } satisfies ControlCtx, hit.params);
      if (!res.headersSent) sendJson(res, 200, body ?? {});
      return;
    }

    const delay = app.takeDelay(method, path);
    if (delay) await new Promise((resolve) => setTimeout(resolve, delay));

    const failure = app.takeFailure(method, path);
    if (failure) return sendJson(res, failure.status, failure.body ?? { message: 'Ошибка, заданная тестом' });

    const service = services.match(method, path);
    if (service && service !== 'method') {
      const answer = await service.route.handler({ app, req, url }, service.params);
      if (answer === NO_CONTENT) return void res.writeHead(204).end();
      return sendJson(res, 200, answer);
    }

    if (path === '/oauth/authorize' && method === 'GET') return handleAuthorizePage(app, url, res);
    if (path === '/oauth/authorize' && method === 'POST') return handleAuthorizeSubmit(app, req, res);
    if (path === '/oauth/token' && method === 'POST') return handleTokenExchange(app, req, res);
    if (path === '/api/v2/oauth/token' && method === 'POST') return handleRefresh(app, req, res);

    if (path.startsWith('/api/')) {
      const hit = api.match(method, path);
      if (!hit) throw new HttpError(404, 'Не найдено');
      if (hit === 'method') throw new HttpError(405, 'Метод не поддерживается');
      const { user, session } = authenticate(app, bearerOf(req));
      session.updated_at = iso();
      const body = await hit.route.handler({ app, req, res, url, query: url.searchParams, user, session }, hit.params);
      if (!res.headersSent) sendJson(res, 200, body ?? { data: null });
      return;
    }

    if (path.startsWith('/storage/')) {
      authenticate(app, bearerOf(req));
      if (!serveBlob(app.db, path, res, req.headers.range)) throw new HttpError(404, 'Файл не найден');
      return;
    }
    const pub = publicFiles.get(path);
    if (pub) {
      res.writeHead(200, { 'content-type': pub.mime, 'content-length': pub.bytes.length }).end(pub.bytes);
      return;
    }
    await serveWebClient(config.webRoot, req, res);
  };

  const server = http.createServer(async (req, res) => {
    const started = Date.now();
    res.on('finish', () => {
      // path only: query strings may carry codes
      const path = (req.url ?? '').split('?')[0];
      console.log(`${req.method} ${path} ${res.statusCode} ${Date.now() - started}ms`);
    });
    cors(req, res);
    if (req.method === 'OPTIONS') {
      res.writeHead(204).end();
      return;
    }
    try {
      await handle(req, res);
    } catch (err) {
      if (res.headersSent) {
        res.destroy();
        return;
      }
      if (err instanceof HttpError) {
        sendJson(res, err.status, err.errors ? { message: err.message, errors: err.errors } : { message: err.message });
      } else {
        console.error(`${req.method} ${(req.url ?? '').split('?')[0]} failed: ${(err as Error)?.message ?? err}`);
        sendJson(res, 500, { message: 'Внутренняя ошибка сервера' });
      }
    }
  });

  const wss = new WebSocketServer({ noServer: true, maxPayload: 1 << 20 });
  wss.on('connection', (ws) => attachSocket(app, ws));
  server.on('upgrade', (req, socket, head) => {
    // a socket that fails mid-upgrade must not take the process with it
    socket.on('error', () => socket.destroy());
    let pathname: string | null = null;
    try {
      pathname = new URL(req.url ?? '/', 'http://localhost').pathname;
    } catch {
      pathname = null;
    }
    if (pathname !== '/ws') {
      socket.destroy();
      return;
    }
    wss.handleUpgrade(req, socket, head, (ws) => wss.emit('connection', ws, req));
  });
  await new Promise<void>((resolve) => server.listen(config.port, config.host, resolve));
  const port = (server.address() as AddressInfo).port;
  app.baseUrl = `http://localhost:${port}`;
  return {
    port,
    url: app.baseUrl,
    app,
    close: () =>
      new Promise<void>((resolve) => {
        app.hub.closeAll();
        wss.close();
        server.closeAllConnections();
        server.close(() => resolve());
      }),
  };
}
