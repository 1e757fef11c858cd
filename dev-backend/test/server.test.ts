import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { loadConfig } from '../src/config.ts';
import { startServer } from '../src/server.ts';

test('health, web client with route fallback, CORS', async () => {
  const root = mkdtempSync(path.join(tmpdir(), 'web-'));
  writeFileSync(path.join(root, 'index.html'), '<div id="root"></div>');
  const server = await startServer({ ...loadConfig({ TOLVEK_INSTANCE: 'run-7' }), port: 0, webRoot: root });
  try {
    const health = await fetch(`${server.url}/health`, { headers: { origin: 'tolvek://localhost' } });
    assert.equal(health.status, 200);
    // names itself and the run that started it, so a script can tell it from another program on the port
    assert.deepEqual(await health.json(), { status: 'ok', service: 'tolvek-dev-backend', instance: 'run-7' });
    assert.equal(health.headers.get('access-control-allow-origin'), 'tolvek://localhost');
    const route = await fetch(`${server.url}/chats/all`);
    assert.match(await route.text(), /id="root"/);
    const escape = await fetch(`${server.url}/%2e%2e/%2e%2e/etc/passwd`);
    assert.doesNotMatch(await escape.text(), /root:x:/);
  } finally {
    await server.close();
  }
});
