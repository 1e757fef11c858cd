import { test } from 'node:test';
import assert from 'node:assert/strict';
import { waitFor, windowGeometry, connectPage, xdo, sleep, openSignedIn, useDisplay } from './lib.mjs';

const screen = useDisplay({ host: true });

test('opens one window titled Tolvek at 800 by 600 showing the embedded client', async () => {
  const geometry = await waitFor('window Tolvek', () => windowGeometry(screen.display, 'Tolvek'));
  assert.deepEqual([geometry.width, geometry.height], [800, 600]);
  await openSignedIn(screen.host);
  const page = await connectPage(screen.host, (t) => t.url.startsWith('tolvek://localhost/'));
  const ids = await waitFor('mount points', () =>
    page.evaluate(`['root','calls-root','modal-root','notification-root','swiper-root'].every((id) => document.getElementById(id)) && document.querySelector('#root').childElementCount > 0`),
  );
  assert.equal(ids, true);
  page.close();
});

test('cannot be made smaller than 450 by 470', async () => {
  const { id } = await windowGeometry(screen.display, 'Tolvek');
  await xdo(screen.display, ['windowsize', id, '200', '200']);
  await sleep(500);
  const g = await windowGeometry(screen.display, 'Tolvek');
  assert.ok(g.width >= 450 && g.height >= 470, `got ${g.width}x${g.height}`);
});
