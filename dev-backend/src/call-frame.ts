import { promises as fs } from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { listen } from './http.ts';

// The second address of the built web client, for the call room's frame alone: the conference server's
// script runs there, apart from the client's own origin and its stored tokens. Only the frame's page and
// the files built for it are served; nothing falls back to the client's entry page.

const FRAME_FILE = /^\/(call-frame\.html|static\/(js|css)\/call-frame\.[A-Za-z0-9_-]+\.(js|css))$/;
const types: Record<string, string> = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.css': 'text/css; charset=utf-8' };

export interface CallFrame {
  port: number;
  origin: string;
  close(): Promise<void>;
}

export async function startCallFrame(opts: { port: number; host: string; webRoot: string }): Promise<CallFrame> {
  const server = http.createServer(async (req, res) => {
    if (req.method !== 'GET' && req.method !== 'HEAD') return void res.writeHead(405).end();
    const pathname = new URL(req.url ?? '/', 'http://localhost').pathname;
    if (!FRAME_FILE.test(pathname)) return void res.writeHead(404, { 'content-type': 'text/plain; charset=utf-8' }).end('not found');
    let bytes: Buffer;
    try {
      bytes = await fs.readFile(path.join(opts.webRoot, pathname));
    } catch {
      return void res.writeHead(404, { 'content-type': 'text/plain; charset=utf-8' }).end('not built');
    }
    res.writeHead(200, {
      'content-type': types[path.extname(pathname)],
      'cache-control': 'no-cache',
      // only the client's pages on loopback may hold it
      'content-security-policy': 'frame-ancestors http://localhost:*',
    });
    res.end(req.method === 'HEAD' ? undefined : bytes);
  });
  const port = await listen(server, opts.port, opts.host);
  return {
    port,
    origin: `http://${opts.host.includes(':') ? `[${opts.host}]` : opts.host}:${port}`,
    close: () =>
      new Promise<void>((resolve) => {
        server.closeAllConnections();
        server.close(() => resolve());
      }),
  };
}
