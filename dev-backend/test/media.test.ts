import { test } from 'node:test';
import assert from 'node:assert/strict';
import { client, login, start } from './helpers.ts';

const GROUP = 'Музыка и видео';

test('the media group holds real files of every kind, and parts of a file are served by range', async () => {
  const server = await start();
  try {
    const { access_token } = await login(server.url, 'ivan_petrov');
    const api = client(server.url, access_token);
    const chat = (await api.get(`/api/v2/search/chats/${encodeURIComponent(GROUP)}`)).body.data.find((c: { name: string }) => c.name === GROUP);
    assert.ok(chat, 'the group is in Иван\'s chats');
    const files = async (kind: string) => (await api.get(`/api/v2/chats/${chat.id}/files/${kind}`)).body.data as Array<{ url: string; name: string; size: number }>;
    const bytes = async (url: string, headers: Record<string, string> = {}) => {
      const res = await fetch(server.url + url, { headers: { authorization: `Bearer ${access_token}`, ...headers } });
      return { status: res.status, headers: res.headers, body: Buffer.from(await res.arrayBuffer()) };
    };

    // each kind starts with its format's own signature, so players decode it
    const signatures: Array<[string, number, (b: Buffer) => boolean]> = [
      ['videos', 1, (b) => b.readUInt32BE(0) === 0x1a45dfa3], // WebM (EBML)
      ['audios', 3, (b) => b.subarray(0, 3).toString() === 'ID3' || b[0] === 0xff || b.subarray(0, 4).toString() === 'RIFF'],
      ['voices', 1, (b) => b.subarray(0, 4).toString() === 'RIFF'],
      ['images', 3, (b) => b.readUInt32BE(0) === 0x89504e47],
      ['documents', 2, (b) => b.toString('utf8').startsWith('Заметки')],
    ];
    for (const [kind, count, ok] of signatures) {
      const list = await files(kind);
      assert.equal(list.length, count, kind);
      for (const f of list) assert.ok(ok((await bytes(f.url)).body), `${kind}: ${f.name}`);
    }
    const docs = await files('documents');
    assert.deepEqual(docs.map((d) => d.name), ['Заметки.txt', 'Заметки.txt'], 'two different notes of one name');
    assert.notDeepEqual((await bytes(docs[0].url)).body, (await bytes(docs[1].url)).body);

    const [video] = await files('videos');
    const whole = await bytes(video.url);
    assert.equal(whole.status, 200);
    assert.equal(whole.headers.get('accept-ranges'), 'bytes');
    const size = whole.body.length;
    const cases: Array<[string, number, string | null, [number, number] | null]> = [
      ['bytes=0-99', 206, `bytes 0-99/${size}`, [0, 100]],
      ['bytes=100-', 206, `bytes 100-${size - 1}/${size}`, [100, size]],
      ['bytes=-50', 206, `bytes ${size - 50}-${size - 1}/${size}`, [size - 50, size]],
      [`bytes=10-${size + 500}`, 206, `bytes 10-${size - 1}/${size}`, [10, size]],
      [`bytes=${size}-`, 416, `bytes */${size}`, null],
      ['bytes=9-3', 416, `bytes */${size}`, null],
      ['items=0-1', 200, null, [0, size]],
    ];
    for (const [range, status, contentRange, slice] of cases) {
      const part = await bytes(video.url, { range });
      assert.equal(part.status, status, range);
      assert.equal(part.headers.get('content-range'), contentRange, range);
      if (slice) assert.deepEqual(part.body, whole.body.subarray(...slice), range);
    }
    assert.equal((await fetch(server.url + video.url, { headers: { range: 'bytes=0-9' } })).status, 401, 'no part without a session');
  } finally {
    await server.close();
  }
});
