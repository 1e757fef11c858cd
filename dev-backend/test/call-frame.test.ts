import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { startCallFrame, type CallFrame } from '../src/call-frame.ts';

// a built client in miniature: the frame's files beside the app's own
const root = mkdtempSync(path.join(tmpdir(), 'tolvek-call-frame-'));
const files: Record<string, string> = {
  'call-frame.html': '<!doctype html><title>frame</title>',
  'static/js/call-frame.Ab1_-x.js': 'frame()',
  'static/js/main.Ab1_-x.js': 'app()',
  'static/js/call-frame.Ab1_-x.chunk.js.map': '{}',
  'index.html': '<!doctype html><title>app</title>',
};
for (const [name, body] of Object.entries(files)) {
  mkdirSync(path.dirname(path.join(root, name)), { recursive: true });
  writeFileSync(path.join(root, name), body);
}

let frame: CallFrame;
before(async () => {
  frame = await startCallFrame({ port: 0, host: '127.0.0.1', webRoot: root });
});
after(async () => {
  await frame.close();
  rmSync(root, { recursive: true, force: true });
});

describe('the call frame\'s address', () => {
  it('is an origin of its own on loopback', () => {
    assert.equal(frame.origin, `http://127.0.0.1:${frame.port}`);
  });

  it('serves the frame\'s page and script, and only the client\'s pages on loopback may frame them', async () => {
    for (const [name, type] of [['call-frame.html', 'text/html'], ['static/js/call-frame.Ab1_-x.js', 'text/javascript']]) {
      const res = await fetch(`${frame.origin}/${name}`);
      assert.equal(res.status, 200, name);
      assert.match(String(res.headers.get('content-type')), new RegExp(`^${type}`));
      assert.equal(res.headers.get('content-security-policy'), 'frame-ancestors http://localhost:*');
      assert.equal(await res.text(), files[name]);
    }
  });

  it('serves nothing else of the client: no entry page, no app script, no fallback, nothing outside', async () => {
    for (const p of ['/', '/index.html', '/static/js/main.Ab1_-x.js', '/chats/all', '/static/js/call-frame.Ab1_-x.chunk.js.map',
      '/static/js/call-frame.missing.js', '/static/js/../../call-frame.html/..%2F..%2Fetc%2Fpasswd', '/call-frame.html/']) {
      const res = await fetch(`${frame.origin}${p}`);
      assert.equal(res.status, 404, p);
      assert.doesNotMatch(await res.text(), /app\(\)|<title>app/, p);
    }
    assert.equal((await fetch(`${frame.origin}/call-frame.html`, { method: 'POST' })).status, 405);
  });
});
