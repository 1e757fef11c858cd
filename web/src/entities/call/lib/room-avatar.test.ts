import http from 'node:http';
import type { AddressInfo } from 'node:net';
import { renderHook, waitFor } from '@testing-library/react';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { configureAxiosClient } from '@/shared/lib/axios-client';
import { ROOM_AVATAR_MAX_BYTES, useRoomAvatar } from './room-avatar';

// A backend that gives pictures only with the bearer token, as the real one does.
const TOKEN = 'room-token';
const PNG = Buffer.from('89504e470d0a1a0a0000000d49484452000000010000000108060000001f15c489', 'hex');
const pictures: Record<string, { type: string; bytes: Buffer }> = {
  '/small.png': { type: 'image/png', bytes: PNG },
  '/at-cap.png': { type: 'image/png', bytes: Buffer.concat([PNG, Buffer.alloc(ROOM_AVATAR_MAX_BYTES - PNG.length)]) },
  '/over-cap.png': { type: 'image/png', bytes: Buffer.concat([PNG, Buffer.alloc(ROOM_AVATAR_MAX_BYTES + 1 - PNG.length)]) },
  '/page.html': { type: 'text/html', bytes: Buffer.from('<p>not a picture</p>') },
};
const seen: Array<{ path: string; auth?: string }> = [];
let server: http.Server;
let base = '';

beforeAll(async () => {
  server = http.createServer((req, res) => {
    res.setHeader('Access-Control-Allow-Origin', '*');
    res.setHeader('Access-Control-Allow-Headers', 'authorization,accept');
    if (req.method === 'OPTIONS') return void res.writeHead(204).end();
    seen.push({ path: req.url ?? '', auth: req.headers.authorization });
    const picture = pictures[req.url ?? ''];
    if (req.headers.authorization !== `Bearer ${TOKEN}`) return void res.writeHead(401).end();
    if (!picture) return void res.writeHead(404).end();
    res.writeHead(200, { 'content-type': picture.type, 'content-length': picture.bytes.length }).end(picture.bytes);
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  base = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
  configureAxiosClient({
    baseURL: () => base,
    getTokens: () => ({ access_token: TOKEN, refresh_token: 'r' }),
    setTokens: () => {},
    clearTokens: () => {},
    sendAuth: () => {},
    refreshClient: () => ({ client_id: 'c', client_secret: 's' }),
  });
});
afterAll(() => new Promise<void>((resolve) => server.close(() => resolve())));

/** What the room is handed for a picture address, once it is settled. */
async function roomGets(url: string | undefined) {
  const { result } = renderHook(() => useRoomAvatar(url));
  await waitFor(() => expect(result.current).not.toBeNull(), { timeout: 5000 });
  return result.current!;
}

describe('the viewer\'s picture in the conference room', () => {
  it('is the backend\'s picture, fetched with the bearer token, as a data address the room can load', async () => {
    seen.length = 0;
    const got = await roomGets('/small.png');
    expect(got).toBe(`data:image/png;base64,${PNG.toString('base64')}`);
    expect(seen).toEqual([{ path: '/small.png', auth: `Bearer ${TOKEN}` }]);
  });

  it.each([
    ['a picture of exactly 512 KB', 'its data', '/at-cap.png'],
    ['a picture over 512 KB', 'nothing', '/over-cap.png'],
    ['an answer that is no picture', 'nothing', '/page.html'],
    ['a picture that is not there', 'nothing', '/gone.png'],
    ['no picture at all', 'nothing', undefined],
  ])('%s: the room gets %s', async (_name, expected, url) => {
    const got = await roomGets(url);
    if (expected === 'nothing') expect(got).toBe('');
    else expect(got.startsWith('data:image/png;base64,')).toBe(true);
  });

  it('a data address stays as it is, with no request', async () => {
    seen.length = 0;
    const data = `data:image/png;base64,${PNG.toString('base64')}`;
    expect(await roomGets(data)).toBe(data);
    expect(seen).toEqual([]);
  });
});
