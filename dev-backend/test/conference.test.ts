import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import https from 'node:https';
import net from 'node:net';
import WebSocket from 'ws';
import { startConference, type Conference } from '../src/conference/index.ts';

let conf: Conference;
const lines: string[] = [];
before(async () => {
  conf = await startConference({ port: 0, host: '127.0.0.1', log: (l) => lines.push(l) });
});
after(() => conf.close());

function get(path: string): Promise<{ status: number; type: string; body: string }> {
  return new Promise((resolve, reject) => {
    https
      .get({ host: '127.0.0.1', port: conf.port, path, rejectUnauthorized: false, servername: 'localhost' }, (res) => {
        let body = '';
        res.on('data', (c) => (body += c));
        res.on('end', () => resolve({ status: res.statusCode ?? 0, type: String(res.headers['content-type']), body }));
      })
      .on('error', reject);
  });
}

interface Peer {
  ws: WebSocket;
  inbox: any[];
  next(type: string): Promise<any>;
}

async function join(room: string, name: string): Promise<Peer> {
  const ws = new WebSocket(`wss://127.0.0.1:${conf.port}/signal`, { rejectUnauthorized: false });
  const inbox: any[] = [];
  const waiters: Array<() => void> = [];
  ws.on('message', (raw) => {
    inbox.push(JSON.parse(String(raw)));
    waiters.splice(0).forEach((w) => w());
  });
  await new Promise((r) => ws.once('open', r));
  ws.send(JSON.stringify({ type: 'join', room, name }));
  const peer: Peer = {
    ws,
    inbox,
    async next(type) {
      for (;;) {
        const i = inbox.findIndex((m) => m.type === type);
        if (i >= 0) return inbox.splice(i, 1)[0];
        await new Promise<void>((r) => waiters.push(r));
      }
    },
  };
  return peer;
}

describe('conference stand-in', () => {
  it('serves the external API script and a room page for a room name, nothing else', async () => {
    const cases: Array<[string, number, RegExp]> = [
      ['/external_api.js', 200, /javascript/],
      ['/room.js', 200, /javascript/],
      ['/AbCdEf0123456789AbCdEf01234567', 200, /text\/html/],
      ['/../etc/passwd', 404, /text\/plain/],
      ['/a%2Fb', 404, /text\/plain/],
    ];
    for (const [path, status, type] of cases) {
      const res = await get(path);
      assert.equal(res.status, status, path);
      assert.match(res.type, type, path);
    }
    assert.match((await get('/external_api.js')).body, /JitsiMeetExternalAPI/);
  });

  it('introduces participants of one room to each other and relays only between them, stamped with the sender', async () => {
    const a = await join('roomOne', 'Анна');
    const welcomeA = await a.next('welcome');
    assert.deepEqual(welcomeA.peers, []);
    const b = await join('roomOne', 'Иван');
    const welcomeB = await b.next('welcome');
    assert.deepEqual(welcomeB.peers, [{ id: welcomeA.id, name: 'Анна' }]);
    assert.deepEqual(await a.next('joined'), { type: 'joined', id: welcomeB.id, name: 'Иван' });

    const other = await join('roomTwo', 'Олег');
    const welcomeC = await other.next('welcome');
    assert.deepEqual(welcomeC.peers, [], 'another room sees nobody');

    // an offer addressed across rooms is dropped; one inside the room arrives with the true sender
    other.ws.send(JSON.stringify({ type: 'offer', to: welcomeA.id, sdp: { type: 'offer', sdp: 'x' } }));
    b.ws.send(JSON.stringify({ type: 'offer', to: welcomeA.id, from: 'forged', sdp: { type: 'offer', sdp: 'y' } }));
    const offer = await a.next('offer');
    assert.equal(offer.from, welcomeB.id);
    assert.equal(offer.sdp.sdp, 'y');
    assert.equal(a.inbox.filter((m) => m.type === 'offer').length, 0);

    b.ws.close();
    assert.deepEqual(await a.next('left'), { type: 'left', id: welcomeB.id });
    assert.equal(conf.rooms().get('roomOne'), 1);
    a.ws.close();
    other.ws.close();
  });

  it('survives garbage on the socket and a malformed upgrade address', async () => {
    const ws = new WebSocket(`wss://127.0.0.1:${conf.port}/signal`, { rejectUnauthorized: false });
    await new Promise((r) => ws.once('open', r));
    ws.send('not json');
    ws.send(JSON.stringify({ type: 'join', room: '../x', name: 'x' }));
    const code = await new Promise<number>((r) => ws.once('close', (c) => r(c)));
    assert.equal(code, 1008);

    await new Promise<void>((resolve) => {
      const sock = net.connect(conf.port, '127.0.0.1', () => {
        sock.end('GET http://[/signal HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n\r\n');
      });
      sock.on('error', () => resolve());
      sock.on('close', () => resolve());
    });
    assert.equal((await get('/external_api.js')).status, 200);
  });
});
