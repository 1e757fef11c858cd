// Calls as people make them: started from a chat's header or a profile, through the call provider and the
// call tabs the app opens itself, answered, declined, cancelled and timed out on the other side, and met in
// the conference stand-in's room with live video both ways.
import http from 'node:http';
import type { AddressInfo } from 'node:net';
import { afterAll, beforeAll, describe, expect, inject, it } from 'vitest';
import type { BrowserContext, Frame, Page } from 'playwright-core';
import { FAKE_MEDIA, newPage, TRUST_LOCALHOST, useBrowser } from './browser';
import { control, tokensScript } from './control';
import { CALL_FRAME_PORT, CONFERENCE_PORT } from './global-setup';
import { lowContrast } from './contrast.mjs';
import { press, reach, unreachableControls } from './person';

const base = inject('backendUrl');
const backend = control(base);
// the development backend runs the conference server's stand-in here
const conference = { origin: `https://localhost:${CONFERENCE_PORT}` };
// and the call room's frame, where the conference's script runs, at an origin apart from the app's
const callFrame = { origin: `http://127.0.0.1:${CALL_FRAME_PORT}` };
const ANNA = 1;
const IVAN = 2;
const ANNA_IVAN_CHAT = 1;
// a development build waits this long for an answer when asked to (the product waits 60 s)
const SHORT_COUNTDOWN = 4;

const suite = useBrowser({ args: [...FAKE_MEDIA, ...TRUST_LOCALHOST], reset: true });
// two or three people with a main window and a call tab each, and rooms with live media
const LONG = 180_000;

type Person = { context: BrowserContext; page: Page; sent: string[]; token: string };

/** A signed-in person with the main window open on the chat list; `sent` collects what every window of hers logs. */
async function person(user: string, { countdown, theme }: { countdown?: number; theme?: 'light' | 'dark' } = {}): Promise<Person> {
  const tokens = await backend.login(user);
  const { context, page } = await newPage(suite.browser());
  await context.addInitScript(tokensScript(tokens));
  if (theme) await context.addInitScript((t) => localStorage.setItem('theme', t), theme);
  if (countdown) await context.addInitScript((s) => localStorage.setItem('dev_call_countdown_seconds', String(s)), countdown);
  const sent: string[] = [];
  context.on('console', (m) => sent.push(m.text()));
  await page.goto(base + '/chats/all');
  await page.getByRole('navigation', { name: 'Навигация' }).waitFor();
  return { context, page, sent, token: tokens.access_token };
}

/** The next call tab this person's app opens (a tab is named after its room, then sent to the call). */
async function nextCallTab(p: Person, kind: 'pre_join' | 'room' = 'pre_join'): Promise<Page> {
  const opened = await p.context.waitForEvent('page', { timeout: 30000 });
  await opened.waitForURL(new RegExp(`/call/${kind}/`), { timeout: 30000 });
  await opened.getByTestId(kind === 'room' ? 'call-room' : 'pre-join').waitFor({ timeout: 30000 });
  return opened;
}

const callTabs = (p: Person) => p.context.pages().filter((t) => t.url().includes('/call/'));
const callData = (p: Page) => JSON.parse(decodeURIComponent(new URL(p.url()).pathname.split('/')[3]));
const stateOf = (p: Page) => p.getByTestId('pre-join').getAttribute('data-state');
const line = (p: Page) => p.getByTestId('pre-join-line').textContent();
const button = (p: Page, name: string) => p.getByTestId('call-page').getByRole('button', { name, exact: true });

/** The person opens the chat and presses its header's call button; resolves with the call tab that opens. */
async function callFromHeader(caller: Person, chatId: number, kind: 'pre_join' | 'room' = 'pre_join') {
  await caller.page.goto(`${base}/chats/all/chat/${chatId}`);
  const tab = kind === 'pre_join' ? nextCallTab(caller) : null;
  await press(caller.page.getByRole('button', { name: 'Видеозвонок' }), { timeoutMs: 20000 });
  return tab;
}

/**
 * Every control of the call page is where a person can press it without scrolling, and the page fills the
 * window from its top left, in a small window and a large one.
 */
async function controlsInView(p: Page, names: string[]) {
  for (const [width, height] of [[450, 470], [1440, 900]]) {
    await p.setViewportSize({ width, height });
    const box = await p.getByTestId('call-page').evaluate((el) => {
      const r = el.getBoundingClientRect();
      return { x: r.x, y: r.y, width: r.width, height: r.height, scrolled: scrollY + scrollX };
    });
    expect(box, `the call page in a ${width}x${height} window`).toEqual({ x: 0, y: 0, width, height, scrolled: 0 });
    for (const name of names) {
      // the whole button inside the window, not only its centre
      const spot = await reach(button(p, name));
      const edges = [spot.x - spot.width / 2, spot.y - spot.height / 2, spot.x + spot.width / 2, spot.y + spot.height / 2];
      expect(edges[0] >= 0 && edges[1] >= 0 && edges[2] <= width && edges[3] <= height, `${name} at ${edges.map(Math.round)} in ${width}x${height}`).toBe(true);
    }
    expect(await unreachableControls(p), `${width}x${height}`).toEqual([]);
  }
}

/** The conference room's frame inside a call page, once the room has joined. */
async function roomFrame(page: Page, roomId: string): Promise<Frame> {
  await page.getByTestId('call-room').waitFor({ timeout: 30000 });
  let frame: Frame | undefined;
  await expect
    .poll(() => (frame = page.frames().find((f) => f.url().startsWith(`${conference.origin}/${roomId}`))) !== undefined, { timeout: 30000 })
    .toBe(true);
  return frame!;
}

/** The frame of our own between the call page and the conference room, where the conference's script runs. */
const callFrameOf = (page: Page) => page.frames().find((f) => f.url().startsWith(`${callFrame.origin}/call-frame.html`));

/**
 * What the frames of a room can reach of the call page: its storage and its document. The app's keys are
 * read from the call page itself, so that a frame sharing its storage could not pass.
 */
async function reachOfFrames(page: Page, room: Frame) {
  const appKeys = await page.evaluate(() => Object.keys(localStorage));
  const probe = (keys: string[]) => {
    const tried = (f: () => unknown) => {
      try {
        f();
        return 'reached';
      } catch (e) {
        return (e as Error).name;
      }
    };
    let own: string[] = [];
    try {
      own = Object.keys(localStorage);
    } catch {
      own = [];
    }
    return {
      appKeys: keys.filter((k) => own.includes(k)),
      parentDocument: tried(() => parent.document.body),
      topDocument: tried(() => top!.document.body),
      topStorage: tried(() => top!.localStorage.length),
    };
  };
  const ours = callFrameOf(page)!;
  return { appKeys, frame: await ours.evaluate(probe, appKeys), room: await room.evaluate(probe, appKeys) };
}

/** Remote participants this room sees with a live video track over a connected peer connection. */
const seenWithVideo = (frame: Frame) =>
  frame.evaluate(() => {
    const state = (window as any).__conference;
    return [...state.peers.values()]
      .filter((p: any) => ['connected', 'completed'].includes(p.pc.iceConnectionState))
      .filter((p: any) => p.stream.getVideoTracks().some((t: MediaStreamTrack) => t.readyState === 'live'))
      .map((p: any) => p.name)
      .sort();
  });

/** The room view fills its window and the conference frame is what stands under its centre. */
async function roomFillsWindow(page: Page) {
  const seen = await page.getByTestId('call-room').evaluate((el) => {
    const r = el.getBoundingClientRect();
    const hit = document.elementFromPoint(innerWidth / 2, innerHeight / 2);
    return { x: r.x, y: r.y, width: r.width, height: r.height, w: innerWidth, h: innerHeight, hit: hit?.tagName };
  });
  expect(seen).toEqual({ x: 0, y: 0, width: seen.w, height: seen.h, w: seen.w, h: seen.h, hit: 'IFRAME' });
}

/**
 * The room's own toolbar stands whole inside the window, each button the element under its own centre, so a
 * person can hang up and switch the camera and microphone whatever the window's size; the frame is the window.
 */
async function roomToolbarInView(page: Page, frame: Frame) {
  const { width, height } = page.viewportSize()!;
  // the window's new size reaches the room through the frame that holds it, a few frames later
  await expect.poll(() => frame.evaluate(() => [innerWidth, innerHeight]), { message: 'the room frame is the window' }).toEqual([width, height]);
  for (const name of ['Микрофон', 'Камера', 'Завершить']) {
    const spot = await reach(frame.getByRole('button', { name, exact: true }));
    const edges = [spot.x - spot.width / 2, spot.y - spot.height / 2, spot.x + spot.width / 2, spot.y + spot.height / 2];
    expect(edges[0] >= 0 && edges[1] >= 0 && edges[2] <= width && edges[3] <= height, `${name} at ${edges.map(Math.round)} in ${width}x${height}`).toBe(true);
  }
  expect(await unreachableControls(frame), `the room in ${width}x${height}`).toEqual([]);
}

/** The "CallResponse" frames a person's windows sent, as [to, response]. */
const responsesSent = (p: Person) =>
  p.sent
    .filter((l) => l.startsWith('CallResponse '))
    .map((l) => JSON.parse(l.slice('CallResponse '.length)))
    .map((f) => [f.data?.to_user_id ?? f.to_user_id, f.data?.response ?? f.response]);
const framesNamed = (lines: string[], event: string) => lines.filter((l) => l.startsWith(`${event} `)).length;

// a server of another origin than the app's and the conference's, with a script that marks the page it runs in
let foreign: http.Server;
let foreignScript = '';
beforeAll(async () => {
  foreign = http.createServer((_req, res) => res.writeHead(200, { 'content-type': 'text/javascript' }).end('window.__foreignRan = true;'));
  await new Promise<void>((resolve) => foreign.listen(0, '127.0.0.1', resolve));
  foreignScript = `http://127.0.0.1:${(foreign.address() as AddressInfo).port}/script.js`;
});
afterAll(() => new Promise<void>((resolve) => foreign.close(() => resolve())));

/** Whether a script of another origin runs in the page (or frame), and what its policy said of it. */
const foreignScriptIn = (page: Page | Frame, src = foreignScript) =>
  page.evaluate(
    (src) =>
      new Promise<{ ran: boolean; refused: string[] }>((resolve) => {
        const refused: string[] = [];
        document.addEventListener('securitypolicyviolation', (e) => refused.push(`${e.effectiveDirective} ${e.blockedURI}`));
        const script = document.createElement('script');
        script.src = src;
        const done = () => setTimeout(() => resolve({ ran: (window as any).__foreignRan === true, refused }), 100);
        script.onload = done;
        script.onerror = done;
        document.head.appendChild(script);
      }),
    src,
  );

describe('calls between two people', () => {
  it('from the chat header: the callee sees who calls in view, joins, and both meet in the room with live video', async () => {
    const anna = await person('anna_smirnova');
    const ivan = await person('ivan_petrov');
    const ringing = nextCallTab(anna);
    const ivanCall = (await callFromHeader(ivan, ANNA_IVAN_CHAT))!;
    const annaCall = await ringing;

    expect(await stateOf(annaCall)).toBe('ringing');
    await expect.poll(() => line(annaCall)).toBe('приглашает присоединиться к конференции');
    // who calls: his name under the avatar
    await expect.poll(() => annaCall.getByTestId('pre-join').getByText('Иван Петров', { exact: true }).count()).toBe(1);
    await expect.poll(() => annaCall.getByTestId('ringtone').evaluate((a: HTMLAudioElement) => !a.paused && a.currentTime > 0), { timeout: 20000 }).toBe(true);
    await expect.poll(() => line(ivanCall)).toBe('ждем ответа...');
    await controlsInView(annaCall, ['Отклонить', 'Присоединиться']);
    await controlsInView(ivanCall, ['Отменить']);
    // the call is the one the header asked for: this chat, this caller, the other member rung
    expect(callData(ivanCall)).toMatchObject({ chatId: ANNA_IVAN_CHAT, initiatorId: IVAN, users_ids: [ANNA], type: 'out' });
    expect(callData(annaCall)).toMatchObject({ chatId: ANNA_IVAN_CHAT, initiatorId: IVAN, type: 'in', callId: callData(ivanCall).callId });
    expect(callTabs(anna)).toHaveLength(1);

    await press(button(annaCall, 'Присоединиться'));
    await annaCall.waitForURL(/\/call\/room\//, { timeout: 20000 });
    await ivanCall.waitForURL(/\/call\/room\//, { timeout: 20000 });
    const roomId = callData(ivanCall).roomId;
    const annaRoom = await roomFrame(annaCall, roomId);
    const ivanRoom = await roomFrame(ivanCall, roomId);
    await expect.poll(() => seenWithVideo(annaRoom), { timeout: 30000 }).toEqual(['Иван Петров']);
    await expect.poll(() => seenWithVideo(ivanRoom), { timeout: 30000 }).toEqual(['Анна Смирнова']);
    // her own picture shows in the room: the backend gives it only with her token, the room gets its bytes
    const profile = await (await fetch(`${base}/api/v2/profile`, { headers: { authorization: `Bearer ${anna.token}` } })).json();
    const picture = await fetch(new URL(profile.data.user.avatar, base + '/'), { headers: { authorization: `Bearer ${anna.token}` } });
    const expected = `data:image/png;base64,${Buffer.from(await picture.arrayBuffer()).toString('base64')}`;
    await expect
      .poll(
        () =>
          annaRoom.evaluate(() => {
            const img = document.querySelector<HTMLImageElement>('.tile[data-local] img.avatar');
            return img && img.complete && img.naturalWidth > 0 ? img.src : null;
          }),
        { timeout: 20000 },
      )
      .toBe(expected);
    for (const [width, height] of [[450, 470], [1440, 900]]) {
      await annaCall.setViewportSize({ width, height });
      await roomFillsWindow(annaCall);
      await roomToolbarInView(annaCall, annaRoom);
    }
    // the call page runs no script of any other origin, not even the conference server's, which runs in the
    // room's frame (nor does the main window: both show the one page)
    for (const [name, tab] of [['call page', annaCall], ['main window', anna.page]] as const)
      for (const src of [foreignScript, `${conference.origin}/external_api.js`])
        expect(await foreignScriptIn(tab, src), `${name}: ${src}`).toEqual({ ran: false, refused: [`script-src-elem ${src}`] });
    expect(await annaCall.evaluate(() => typeof (window as any).JitsiMeetExternalAPI)).toBe('undefined');
    // the frame that runs it lets in scripts of the conference server only, and neither it nor the room
    // reaches the app's stored tokens or its page
    expect(await foreignScriptIn(callFrameOf(annaCall)!), 'the call frame').toEqual({ ran: false, refused: [`script-src-elem ${foreignScript}`] });
    const reached = await reachOfFrames(annaCall, annaRoom);
    expect(reached.appKeys).toContain('viewer_storage');
    const apart = { appKeys: [], parentDocument: 'SecurityError', topDocument: 'SecurityError', topStorage: 'SecurityError' };
    expect(reached.frame).toEqual(apart);
    expect(reached.room).toEqual(apart);
    // nobody but the room's frame speaks for it: the conference room itself tells the call page it may
    // close, and tells the frame to change her picture; the call page and the frame hear neither
    const shown = await annaRoom.evaluate(() => (window as any).__conference.avatarUrl);
    await annaRoom.evaluate(() => {
      top!.postMessage({ tolvekCallFrame: 1, type: 'readyToClose' }, '*');
      top!.postMessage({ tolvekCallFrame: 1, type: 'loadFailed' }, '*');
      parent.postMessage({ tolvekCallFrame: 1, type: 'command', name: 'avatarUrl', args: ['data:,stranger'] }, '*');
    });
    await annaCall.waitForTimeout(1500);
    expect(annaCall.isClosed()).toBe(false);
    expect(framesNamed(anna.sent, 'LeftCall')).toBe(0);
    expect(await annaCall.getByTestId('call-room-failed').count()).toBe(0);
    expect(await annaRoom.evaluate(() => (window as any).__conference.avatarUrl)).toBe(shown);
    // the room starts with the microphone on and the camera off, and shows no join notices
    const local = await annaRoom.evaluate(() => {
      const s = (window as any).__conference.localStream as MediaStream;
      return { mic: s.getAudioTracks().every((t) => t.enabled), cam: s.getVideoTracks().some((t) => t.enabled) };
    });
    expect(local).toEqual({ mic: true, cam: false });
    expect(await annaRoom.locator('#notice').isVisible()).toBe(false);

    // hanging up in the room leaves the call once and closes that window
    const closed = ivanCall.waitForEvent('close');
    await press(ivanRoom.getByRole('button', { name: 'Завершить' }));
    await closed;
    expect(framesNamed(ivan.sent, 'LeftCall')).toBe(1);
    await expect.poll(() => seenWithVideo(annaRoom), { timeout: 20000 }).toEqual([]);

    await anna.context.close();
    await ivan.context.close();
  }, LONG);

  it('from a profile: "Отклонить" closes the callee\'s window and tells the caller, who may call again', async () => {
    const anna = await person('anna_smirnova');
    const ivan = await person('ivan_petrov');
    await anna.page.goto(base + '/contacts/personal');
    await press(anna.page.getByTestId('contacts-list').getByText('Иван Петров', { exact: true }), { timeoutMs: 20000 });
    const ringing = nextCallTab(ivan);
    const outgoing = nextCallTab(anna);
    await press(anna.page.getByTestId('profile').getByRole('button', { name: 'Позвонить' }), { timeoutMs: 20000 });
    const annaCall = await outgoing;
    const ivanCall = await ringing;
    expect(callData(annaCall)).toMatchObject({ chatId: ANNA_IVAN_CHAT, initiatorId: ANNA, users_ids: [IVAN] });

    const closed = ivanCall.waitForEvent('close');
    await press(button(ivanCall, 'Отклонить'));
    await closed;
    await expect.poll(() => stateOf(annaCall), { timeout: 20000 }).toBe('refused');
    expect(await line(annaCall)).toMatch(/ отклонил звонок$/);
    expect(responsesSent(ivan)).toEqual([[ANNA, 'reject']]);
    await controlsInView(annaCall, ['Отменить', 'Перезвонить']);

    // calling again keeps the room, makes a new call and rings again
    const again = nextCallTab(ivan);
    const first = callData(annaCall);
    await press(button(annaCall, 'Перезвонить'));
    const second = await again;
    expect(callData(second).roomId).toBe(first.roomId);
    await expect.poll(() => callData(annaCall).callId).not.toBe(first.callId);
    expect(callData(second).callId).toBe(callData(annaCall).callId);
    await expect.poll(() => line(annaCall)).toBe('ждем ответа...');

    await anna.context.close();
    await ivan.context.close();
  }, LONG);

  it('"Отменить" reaches the callee: her window stops ringing and offers only "Закрыть"', async () => {
    const anna = await person('anna_smirnova');
    const ivan = await person('ivan_petrov');
    const ringing = nextCallTab(anna);
    const ivanCall = (await callFromHeader(ivan, ANNA_IVAN_CHAT))!;
    const annaCall = await ringing;
    await expect.poll(() => stateOf(annaCall)).toBe('ringing');

    const closed = ivanCall.waitForEvent('close');
    await press(button(ivanCall, 'Отменить'));
    await closed;
    await expect.poll(() => stateOf(annaCall), { timeout: 20000 }).toBe('cancelled');
    expect(await line(annaCall)).toBe('Иван Петров отклонил звонок');
    expect(await button(annaCall, 'Присоединиться').count()).toBe(0);
    expect(await annaCall.getByTestId('ringtone').count()).toBe(0);
    // the cancel went to her, never to the caller himself
    expect(responsesSent(ivan)).toEqual([[ANNA, 'reject']]);

    const gone = annaCall.waitForEvent('close');
    await press(button(annaCall, 'Закрыть'));
    await gone;
    await anna.context.close();
    await ivan.context.close();
  }, LONG);

  it('an unanswered call ends on both sides once; "Перезвонить" rings again in the callee\'s old window', async () => {
    const anna = await person('anna_smirnova', { countdown: SHORT_COUNTDOWN });
    const ivan = await person('ivan_petrov', { countdown: SHORT_COUNTDOWN });
    const ringing = nextCallTab(anna);
    const ivanCall = (await callFromHeader(ivan, ANNA_IVAN_CHAT))!;
    const annaCall = await ringing;
    const first = callData(ivanCall);

    await expect.poll(() => stateOf(annaCall), { timeout: 20000 }).toBe('missed');
    expect(await line(annaCall)).toBe('Иван Петров звонил вам');
    await expect.poll(() => stateOf(ivanCall), { timeout: 20000 }).toBe('unanswered');
    expect(await line(ivanCall)).toMatch(/^\S+ Смирнова не ответил$/);
    await controlsInView(annaCall, ['Закрыть']);
    // three more countdowns: nobody says "timeout" again, and whoever said it said it to the other
    await annaCall.waitForTimeout(3 * SHORT_COUNTDOWN * 1000);
    const timeouts = (p: Person) => responsesSent(p).filter(([, r]) => r === 'timeout');
    expect(timeouts(ivan).length + timeouts(anna).length).toBeGreaterThanOrEqual(1);
    expect(timeouts(ivan).length).toBeLessThanOrEqual(1);
    expect(timeouts(anna).length).toBeLessThanOrEqual(1);
    expect(timeouts(ivan).every(([to]) => to === ANNA)).toBe(true);
    expect(timeouts(anna).every(([to]) => to === IVAN)).toBe(true);
    expect(await stateOf(annaCall)).toBe('missed');
    // the next call waits the product's full minute, so that answering it races nothing
    for (const p of [ivanCall, annaCall]) await p.evaluate(() => localStorage.removeItem('dev_call_countdown_seconds'));

    // the caller rings again while her old window still shows the missed call: that window rings the new one
    await press(button(ivanCall, 'Перезвонить'));
    await expect.poll(() => callData(ivanCall).callId, { timeout: 20000 }).not.toBe(first.callId);
    const renewed = callData(ivanCall).callId;
    await expect.poll(() => callData(annaCall).callId, { timeout: 20000 }).toBe(renewed);
    await expect.poll(() => stateOf(annaCall)).toBe('ringing');
    expect(callData(annaCall).roomId).toBe(first.roomId);
    expect(callTabs(anna)).toEqual([annaCall]);
    await press(button(annaCall, 'Присоединиться'));
    await ivanCall.waitForURL(/\/call\/room\//, { timeout: 20000 });
    const annaRoom = await roomFrame(annaCall, first.roomId);
    await expect.poll(() => seenWithVideo(annaRoom), { timeout: 30000 }).toEqual(['Иван Петров']);

    await anna.context.close();
    await ivan.context.close();
  }, LONG);
});

describe('the caller\'s own call page', () => {
  // a button's label is read at a glance: it stands at 4.5:1 on the page, in either theme
  it.each(['light', 'dark'] as const)('in the %s theme: "Отменить" and "Перезвонить" read at 4.5:1 at least, waiting and unanswered', async (theme) => {
    const anna = await person('anna_smirnova', { countdown: SHORT_COUNTDOWN, theme });
    const call = (await callFromHeader(anna, ANNA_IVAN_CHAT))!;
    const buttons = '[data-testid="pre-join-buttons"]';
    for (const [state, names] of [['waiting', ['Отменить']], ['unanswered', ['Отменить', 'Перезвонить']]] as const) {
      await expect.poll(() => stateOf(call), { timeout: 20000 }).toBe(state);
      // the theme is the one asked for, not the default
      expect(await call.evaluate(() => document.documentElement.dataset.theme)).toBe(theme);
      for (const name of names) await reach(button(call, name));
      expect(await lowContrast(call, { root: buttons, min: 4.5 }), state).toEqual([]);
      expect(await call.locator(`${buttons} button`).allTextContents()).toEqual(names);
    }
    await anna.context.close();
  }, LONG);
});

describe('a conference server that cannot be reached', () => {
  it('the room says so in view and "Закрыть" leaves the call, instead of a blank window', async () => {
    const anna = await person('anna_smirnova');
    // the server's script never arrives, as when the server is down
    await anna.context.route('**/external_api.js', (route) => route.abort('connectionrefused'));
    const meet = { roomId: 'unreachableroom00000000000000', chatId: ANNA_IVAN_CHAT, callId: 1, avatar: '', name: 'Иван Петров', initiatorId: 1, users_ids: [2], type: 'out' };
    const room = await anna.context.newPage();
    await room.goto(`${base}/call/room/${encodeURIComponent(JSON.stringify(meet))}`);
    const failed = room.getByTestId('call-room-failed');
    await failed.waitFor({ timeout: 20000 });
    await reach(failed.getByText('Не удалось подключиться к звонку'));
    expect(await unreachableControls(room)).toEqual([]);
    await press(failed.getByRole('button', { name: 'Закрыть', exact: true }));
    await expect.poll(() => framesNamed(anna.sent, 'LeftCall'), { timeout: 10000 }).toBe(1);
    await anna.context.close();
  }, LONG);
});

describe('a group call', () => {
  it('from the group\'s header: the picker and "Далее" open the caller in the room; invitees join one by one', async () => {
    const anna = await person('anna_smirnova');
    const maria = await person('maria_kuz');
    const ivan = await person('ivan_petrov');
    const chats = await ivan.page.evaluate(async () => {
      const t = JSON.parse(localStorage.getItem('viewer_storage')!).tokens.access_token;
      const r = await fetch('/api/v2/chats/personal?page=1&per_page=50', { headers: { authorization: `Bearer ${t}` } });
      return (await r.json()).data as Array<{ id: number; name: string }>;
    });
    const hike = chats.find((c) => c.name.startsWith('Поход'))!;
    await callFromHeader(ivan, hike.id, 'room');
    const picker = ivan.page.getByTestId('create-meet');
    await picker.waitFor();
    // the viewer is not offered
    expect(await picker.getByText('Иван Петров', { exact: true }).count()).toBe(0);
    await press(picker.getByText('Мария Кузнецова', { exact: true }));
    await press(picker.getByText(/^\S+ Смирнова$/));
    const annaRinging = nextCallTab(anna);
    const mariaRinging = nextCallTab(maria);
    const ivanOpens = nextCallTab(ivan, 'room');
    await press(picker.getByRole('button', { name: 'Далее' }));
    const ivanRoomPage = await ivanOpens;
    const meet = callData(ivanRoomPage);
    expect(meet.users_ids).toEqual([ANNA, 3]);
    const ivanRoom = await roomFrame(ivanRoomPage, meet.roomId);
    await roomFillsWindow(ivanRoomPage);

    const annaCall = await annaRinging;
    await press(button(annaCall, 'Присоединиться'));
    const annaRoom = await roomFrame(annaCall, meet.roomId);
    await expect.poll(() => seenWithVideo(ivanRoom), { timeout: 30000 }).toEqual(['Анна Смирнова']);

    // Мария joins later, into the same room
    const mariaCall = await mariaRinging;
    await press(button(mariaCall, 'Присоединиться'));
    const mariaRoom = await roomFrame(mariaCall, meet.roomId);
    await expect.poll(() => seenWithVideo(mariaRoom), { timeout: 30000 }).toEqual(['Анна Смирнова', 'Иван Петров']);
    await expect.poll(() => seenWithVideo(annaRoom), { timeout: 30000 }).toEqual(['Иван Петров', 'Мария Кузнецова']);

    await anna.context.close();
    await maria.context.close();
    await ivan.context.close();
  }, LONG);
});
