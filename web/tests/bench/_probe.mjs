import { spawn } from 'node:child_process';
import { chromium } from 'playwright-core';
const child = spawn(process.execPath, ['--import', 'tsx', 'src/main.ts'], { cwd: '/work/wt/chat-perf/dev-backend', env: { ...process.env, PORT: '0', TEST_CONTROL: '1', DATA_SET: 'many-chats', WEB_ROOT: '/work/wt/chat-perf/web/dist' }, stdio: ['ignore', 'pipe', 'inherit'] });
const url = await new Promise((r) => { let log = ''; child.stdout.on('data', (c) => { log += c; const m = /on (http:\/\/localhost:\d+)/.exec(log); if (m) r(m[1]); }); });
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox'] });
try {
  const tokens = await (await fetch(`${url}/test/login`, { method: 'POST', headers: { 'content-type': 'application/json' }, body: '{"user":"many_chats"}' })).json();
  const page = await (await browser.newContext({ viewport: { width: 1280, height: 800 }, locale: 'ru-RU' })).newPage();
  await page.goto(`${url}/health`);
  await page.evaluate((t) => localStorage.setItem('viewer_storage', JSON.stringify({ tokens: t })), { access_token: tokens.access_token, refresh_token: tokens.refresh_token });
  await page.goto(`${url}/chats/all`);
  await page.getByTestId('chat-card').nth(5).waitFor();
  for (let i = 0; i < 40; i++) { await page.evaluate(() => { const l = document.querySelector('[data-testid="chats-list"]'); l.scrollTop = l.scrollHeight; }); await page.waitForTimeout(150); }
  await page.evaluate(() => { document.querySelector('[data-testid="chats-list"]').scrollTop = 0; });
  await page.waitForTimeout(500);
  console.log('cards', await page.getByTestId('chat-card').count());
  const cdp = await page.context().newCDPSession(page);
  const events = [];
  cdp.on('Tracing.dataCollected', ({ value }) => events.push(...value));
  await cdp.send('Tracing.start', { categories: 'devtools.timeline,blink,disabled-by-default-devtools.timeline.invalidationTracking', transferMode: 'ReportEvents' });
  await page.getByLabel('Поиск чатов').click();
  await page.waitForTimeout(300);
  await page.keyboard.type('Г', { delay: 50 });
  await page.waitForTimeout(300);
  const done = new Promise((r) => cdp.once('Tracing.tracingComplete', r));
  await cdp.send('Tracing.end'); await done;
  const names = new Map();
  for (const e of events) if (/Invalidat|StyleRecalc|ScheduleStyle|LayoutInvalidation/.test(e.name)) { const d = e.args?.data ?? {}; const k = `${e.name} ${d.reason ?? ''} ${d.nodeName ?? ''} ${d.changedClass ?? ''}${d.changedAttribute ?? ''}${d.changedPseudo ?? ''}${d.changedId ?? ''}`; names.set(k, (names.get(k) ?? 0) + 1); }
  console.log([...names].sort((a, b) => b[1] - a[1]).slice(0, 40).map(([k, n]) => `${n} ${k}`).join('\n'));
  const long = events.filter((e) => e.ph === 'X' && e.dur > 5000 && /UpdateStyleAndLayout|recalcStyle|performLayout|rebuildLayoutTree/.test(e.name)).map((e) => `${e.name} ${(e.dur / 1000).toFixed(1)} ${JSON.stringify(e.args?.beginData ?? e.args?.data ?? {}).slice(0, 200)}`);
  console.log(long.join('\n'));
} finally { await browser.close(); child.kill(); }
