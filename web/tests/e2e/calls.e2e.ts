import { describe, expect, inject, it } from 'vitest';
import type { BrowserContext, Frame, Page } from 'playwright-core';
import { FAKE_MEDIA, newPage, TRUST_LOCALHOST, useBrowser } from './browser';
import { control, tokensScript } from './control';
import { CONFERENCE_PORT } from './global-setup';

const base = inject('backendUrl');
const backend = control(base);
// the development backend runs the conference server's stand-in here
const conference = { origin: `https://localhost:${CONFERENCE_PORT}` };
const ANNA = 1;
const IVAN = 2;
const MARIA = 3;
const DMITRY = 4;
const ANNA_IVAN_CHAT = 1;

const suite = useBrowser({ args: [...FAKE_MEDIA, ...TRUST_LOCALHOST], reset: true });

type Person = { context: BrowserContext; page: Page; token: string; sent: string[] };

/** A signed-in person with the main window open on the chat list; `sent` collects the socket frames it sends. */
async function person(user: string): Promise<Person> {
  const tokens = await backend.login(user);
  const { context, page } = await newPage(suite.browser());
  await context.addInitScript(tokensScript(tokens));
  const sent: string[] = [];
  context.on('console', (m) => sent.push(m.text()));
  await page.goto(base + '/chats/all');
  await page.getByRole('navigation', { name: 'Навигация' }).waitFor();
  return { context, page, token: tokens.access_token, sent };
}

async function api(token: string, method: string, path: string, body?: unknown) {
  const r = await fetch(base + path, {
    method,
    headers: { authorization: `Bearer ${token}`, 'content-type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  expect(r.status, `${method} ${path}`).toBe(200);
  return (await r.json()).data;
}

const room = () => Array.from({ length: 30 }, () => 'abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789'[Math.floor(Math.random() * 62)]).join('');

/** What the caller's own window does: create the call, then open its pre-join page with the call in the address. */
async function startCall(caller: Person, chatId: number, callerId: number, targets: number[], name: string, page: 'pre_join' | 'room' = 'pre_join') {
  const roomId = room();
  const created = await api(caller.token, 'POST', `/api/v2/chats/${chatId}/call`, { tolvek_video_room: roomId, chatId, targets_user_id: targets });
  const meet = { roomId, chatId, callId: created.id, avatar: '', name, initiatorId: callerId, users_ids: targets, type: 'out' };
  // opened by the main window as the app opens it, so the page may close its own tab
  const opened = caller.context.waitForEvent('page', { predicate: (p) => p.url().includes(`/call/${page}/`) });
  await caller.page.evaluate((url) => window.open(url, '_blank', 'noopener'), `${base}/call/${page}/${encodeURIComponent(JSON.stringify(meet))}`);
  const callPage = await opened;
  return { meet, callPage };
}

async function ringingWindow(callee: Person): Promise<Page> {
  const opened = await callee.context.waitForEvent('page', { predicate: (p) => p.url().includes('/call/pre_join/'), timeout: 20000 });
  await opened.getByTestId('pre-join').waitFor();
  return opened;
}

/** The conference room's frame inside a call page, once the room has joined. */
async function roomFrame(page: Page, roomId: string): Promise<Frame> {
  await page.getByTestId('call-room').waitFor({ timeout: 20000 });
  let frame: Frame | undefined;
  await expect
    .poll(() => (frame = page.frames().find((f) => f.url().startsWith(`${conference.origin}/${roomId}`))) !== undefined, { timeout: 20000 })
    .toBe(true);
  return frame!;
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

const framesNamed = (lines: string[], event: string) => lines.filter((l) => l.startsWith(`${event} `)).length;

describe('calls between two people', () => {
  it('rings the callee once, and after "Присоединиться" both meet in the room and see each other', async () => {
    const anna = await person('anna_smirnova');
    const ivan = await person('ivan_petrov');
    const ringing = ringingWindow(anna);
    const { meet, callPage: ivanCall } = await startCall(ivan, ANNA_IVAN_CHAT, IVAN, [ANNA], 'Анна Смирнова');
    const annaCall = await ringing;

    expect(await annaCall.getByTestId('pre-join').getAttribute('data-state')).toBe('ringing');
    await expect.poll(() => annaCall.getByTestId('pre-join-line').textContent()).toBe('приглашает присоединиться к конференции');
    // the ring tone plays from the start
    await expect.poll(() => annaCall.getByTestId('ringtone').evaluate((a: HTMLAudioElement) => !a.paused && a.currentTime > 0)).toBe(true);
    await expect.poll(() => ivanCall.getByTestId('pre-join-line').textContent()).toBe('ждем ответа...');
    // one window per call: the main window opened exactly one
    expect(anna.context.pages().filter((p) => p.url().includes('/call/')).length).toBe(1);

    await annaCall.getByRole('button', { name: 'Присоединиться' }).click();
    await annaCall.waitForURL(/\/call\/room\//, { timeout: 20000 });
    await ivanCall.waitForURL(/\/call\/room\//, { timeout: 20000 });
    const annaRoom = await roomFrame(annaCall, meet.roomId);
    const ivanRoom = await roomFrame(ivanCall, meet.roomId);
    await expect.poll(() => seenWithVideo(annaRoom), { timeout: 30000 }).toEqual(['Иван Петров']);
    await expect.poll(() => seenWithVideo(ivanRoom), { timeout: 30000 }).toEqual(['Анна Смирнова']);
    // the room starts with the microphone on and the camera off, and shows no join notices
    const local = await annaRoom.evaluate(() => {
      const s = (window as any).__conference.localStream as MediaStream;
      return { mic: s.getAudioTracks().every((t) => t.enabled), cam: s.getVideoTracks().some((t) => t.enabled) };
    });
    expect(local).toEqual({ mic: true, cam: false });
    expect(await annaRoom.locator('#notice').isVisible()).toBe(false);

    // hanging up in the room leaves the call once and closes that window
    const closed = ivanCall.waitForEvent('close');
    await ivanRoom.getByRole('button', { name: 'Завершить' }).click();
    await closed;
    expect(framesNamed(ivan.sent, 'LeftCall')).toBe(1);
    await expect.poll(() => seenWithVideo(annaRoom), { timeout: 20000 }).toEqual([]);

    await anna.context.close();
    await ivan.context.close();
  });

  it('"Отклонить" closes the callee\'s window and tells the caller, who may call again in the same room', async () => {
    const anna = await person('anna_smirnova');
    const ivan = await person('ivan_petrov');
    const ringing = ringingWindow(anna);
    const { meet, callPage: ivanCall } = await startCall(ivan, ANNA_IVAN_CHAT, IVAN, [ANNA], 'Анна Смирнова');
    const annaCall = await ringing;

    const closed = annaCall.waitForEvent('close');
    await annaCall.getByRole('button', { name: 'Отклонить' }).click();
    await closed;
    await expect.poll(() => ivanCall.getByTestId('pre-join-line').textContent(), { timeout: 20000 }).toBe('Анна Смирнова отклонил звонок');

    // calling again keeps the room, makes a new call and rings again
    const again = ringingWindow(anna);
    await ivanCall.getByRole('button', { name: 'Перезвонить' }).click();
    const second = await again;
    const data = (p: Page) => JSON.parse(decodeURIComponent(new URL(p.url()).pathname.split('/')[3]));
    expect(data(second).roomId).toBe(meet.roomId);
    await expect.poll(() => data(ivanCall).callId).not.toBe(meet.callId);
    expect(data(second).callId).toBe(data(ivanCall).callId);
    await expect.poll(() => ivanCall.getByTestId('pre-join-line').textContent()).toBe('ждем ответа...');

    await anna.context.close();
    await ivan.context.close();
  });
});

describe('a group call', () => {
  it('opens the caller straight in the room; invitees join one by one, and one declining ends nothing', async () => {
    const anna = await person('anna_smirnova');
    const maria = await person('maria_kuz');
    const ivan = await person('ivan_petrov');
    const chats = await api(ivan.token, 'GET', '/api/v2/chats/personal?page=1&per_page=50');
    const hike = chats.find((c: { name: string }) => c.name.startsWith('Поход'));
    const annaRinging = ringingWindow(anna);
    const mariaRinging = ringingWindow(maria);
    const { meet, callPage: ivanRoomPage } = await startCall(ivan, hike.id, IVAN, [ANNA, MARIA, DMITRY], '', 'room');
    const ivanRoom = await roomFrame(ivanRoomPage, meet.roomId);
    // Дмитрий declines before anyone has joined; the call goes on for the others
    await backend.as('d_sokolov', 'call-response', { chat_id: hike.id, call_id: meet.callId, response: 'reject' });
    await backend.as('d_sokolov', 'leave-call', { chat_id: hike.id, call_id: meet.callId });
    await api(ivan.token, 'GET', `/api/v2/chats/${hike.id}/call/${meet.callId}/members`);

    const annaCall = await annaRinging;
    await annaCall.getByRole('button', { name: 'Присоединиться' }).click();
    const annaRoom = await roomFrame(annaCall, meet.roomId);
    await expect.poll(() => seenWithVideo(ivanRoom), { timeout: 30000 }).toEqual(['Анна Смирнова']);

    // Мария joins later, into the same room
    const mariaCall = await mariaRinging;
    await mariaCall.getByRole('button', { name: 'Присоединиться' }).click();
    const mariaRoom = await roomFrame(mariaCall, meet.roomId);
    await expect.poll(() => seenWithVideo(mariaRoom), { timeout: 30000 }).toEqual(['Анна Смирнова', 'Иван Петров']);
    await expect.poll(() => seenWithVideo(annaRoom), { timeout: 30000 }).toEqual(['Иван Петров', 'Мария Кузнецова']);

    await anna.context.close();
    await maria.context.close();
    await ivan.context.close();
  });
});
