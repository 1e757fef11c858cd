import http from 'node:http';
import type { AddressInfo } from 'node:net';

export type SeenRequest = { method: string; path: string; query: string; auth: string | undefined; accept: string | undefined; body: string };

export type Reply = { status: number; body?: unknown } | 'hang-up';

/** A loopback HTTP server whose answers the test decides; it records every request. */
export async function startHttpServer(answer: (req: SeenRequest) => Reply | Promise<Reply>) {
  const seen: SeenRequest[] = [];
  const server = http.createServer((req, res) => {
    // Pages in jsdom are on another origin: allow them, and keep preflights out of the record.
    res.setHeader('Access-Control-Allow-Origin', '*');
    res.setHeader('Access-Control-Allow-Methods', 'GET,POST,PUT,PATCH,DELETE,OPTIONS');
    res.setHeader('Access-Control-Allow-Headers', 'authorization,content-type,accept');
    if (req.method === 'OPTIONS') {
      res.writeHead(204).end();
      return;
    }
    let body = '';
    req.on('data', (c) => (body += c));
    req.on('end', async () => {
      const [path, query = ''] = (req.url ?? '/').split('?');
      const r: SeenRequest = {
        method: req.method ?? '',
        path,
        query,
        auth: req.headers.authorization,
        accept: req.headers.accept,
        body,
      };
      seen.push(r);
      const reply = await answer(r);
      if (reply === 'hang-up') {
        req.socket.destroy();
        return;
      }
      res.writeHead(reply.status, { 'content-type': 'application/json' });
      res.end(reply.body === undefined ? '' : JSON.stringify(reply.body));
    });
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address() as AddressInfo;
  return {
    url: `http://127.0.0.1:${port}`,
    seen,
    close: () =>
      new Promise<void>((resolve) => {
        server.closeAllConnections();
        server.close(() => resolve());
      }),
  };
}
