// A release build (the plain cmake default) has none of the development builds' allowances: no
// plain-http update servers, no extra origins for the Http module, no test switches.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import path from 'node:path';
import { connectPage, waitFor, useDisplay } from './lib.mjs';
import { listenInPage, heard, emitFromPage } from './services_helpers.mjs';

const EXE = process.env.TOLVEK_RELEASE_TEST_EXE ?? path.resolve(import.meta.dirname, '../../../build/host/tests/tolvek_release_test_host');
const screen = useDisplay();

const call = (page, message) =>
  page.evaluate(`hostCall(${JSON.stringify(message)}).then((value) => ({ ok: true, value }), (e) => ({ ok: false, error: e.message }))`);

test('the test switches of development builds do nothing in a release build, nor do its extra origins', async () => {
  const asked = [];
  const server = createServer((req, res) => {
    asked.push(req.url);
    res.end('loopback');
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  const origin = `http://127.0.0.1:${server.address().port}`;
  const host = await screen.startHost({
    exe: EXE,
    // each of these acts in a development build: a failing web view, a page without the host's
    // scripts, an origin on loopback for the Http module
    env: { TOLVEK_SHELL_FAIL_WEBVIEW: '1', TOLVEK_SHELL_PAGE_WITHOUT_SCRIPTS: 'main', TOLVEK_DEBUG_HTTP_ORIGINS: origin },
  });
  try {
    const page = await connectPage(host, (t) => t.url.startsWith('tolvek://localhost/'));
    await waitFor('the bridge', () => page.evaluate(`typeof window.__HOST_IPC__ === 'function' && typeof window.hostCall === 'function'`));
    assert.equal(host.child.exitCode, null, 'started as usual');
    assert.equal(typeof (await call(page, { cmd: 'get_device_name' })).value, 'string');

    const fetched = await call(page, { cmd: 'host', __hostModule: 'Http', message: { cmd: 'fetch', url: `${origin}/x` } });
    assert.equal(fetched.ok, false);
    assert.match(fetched.error, /^refused to fetch .* is not a public address/);
    assert.deepEqual(asked, []);

    // its update servers are the development ones, on plain http: not asked at all
    await listenInPage(page, 'host://update-status');
    await emitFromPage(page, 'host://update');
    const [status] = await waitFor('the check answered', async () => {
      const s = await heard(page, 'host://update-status');
      return s.length ? s : null;
    });
    assert.equal(status.payload.status, 'ERROR');
    assert.match(status.payload.error, /only https addresses are used for updates/);
    assert.doesNotMatch(status.payload.error, /status \d+|refused|connect/i);
    page.close();
  } finally {
    await host.stop();
    server.close();
  }
});
