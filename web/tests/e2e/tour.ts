import type { Browser, BrowserContext, Locator, Page } from 'playwright-core';
import { newPage } from './browser';
import { control, tokensScript } from './control';
import { chatIdByName } from './chat';
import { press, reach, wheelInMiddleTo, wheelTo } from './person';

// A walk through every screen and dialog as a person opens them, for the layout check and the screenshot
// script: each stop opens its screen in a fresh load of the page and leaves it as it is to be looked at.

export type Theme = 'light' | 'dark';
export const THEMES: Theme[] = ['light', 'dark'];
export const SIZES = [
  { width: 450, height: 470 },
  { width: 800, height: 600 },
  { width: 1440, height: 900 },
];
/** A full-HD screen, walked over the main screens only (the lists, an open chat, the profiles, the settings). */
export const WIDE = { width: 1920, height: 1080 };

export type Visit = { page: Page; base: string; ids: Ids };
export type Stop = {
  name: string;
  user: User;
  open: (v: Visit) => Promise<void>;
  /** screens a colleague is still bringing into view: checked, and their failures listed apart */
  pending?: string;
  /** controls a person does not press on this screen (decorative or covered on purpose), by selector */
  ignore?: string[];
  /** one of the main screens, walked at the full-HD size too */
  main?: boolean;
  /** a frame of the screen (the conference room) whose controls and texts are looked at too, by the selectors
   * of the frames that lead to it, outermost first */
  frame?: string[];
  /** what undoes the stop once it has been looked at (a window set back to the walk's size) */
  leave?: (v: Visit, size: { width: number; height: number }) => Promise<void>;
};

type User = 'anna_smirnova' | 'ivan_petrov' | 'newcomer';
type Ids = { annaIvan: number; hike: number; music: number; company: number };

export async function tourIds(base: string): Promise<Ids> {
  const [annaIvan, hike, music] = await Promise.all([
    chatIdByName(base, 'anna_smirnova', 'Иван Петров').catch(() => 1),
    chatIdByName(base, 'anna_smirnova', 'Поход на Эльбрус 🏔'),
    chatIdByName(base, 'ivan_petrov', 'Музыка и видео'),
  ]);
  return { annaIvan, hike, music, company: 1 };
}

/** A context signed in as `user` whose pages start in `theme`; the newcomer has no profile filled yet. */
export async function tourContext(browser: Browser, base: string, user: User, theme: Theme, size: { width: number; height: number }) {
  const tokens = await control(base).login(user === 'newcomer' ? '+79161110010' : user).catch(async () => {
    const r = await fetch(`${base}/test/users`).then((x) => x.json());
    const id = (r.users as { id: number; phone: string }[]).find((u) => u.phone === '+79161110010')?.id ?? 10;
    return control(base).login(id);
  });
  const { context, page } = await newPage(browser, { viewport: size });
  await page.goto(base + '/health');
  await page.evaluate(tokensScript(tokens));
  await page.evaluate((t) => localStorage.setItem('theme', t), theme);
  return { context, page };
}

/** The conference room's frame in the call room: inside the frame of our own that runs the server's script. */
const ROOM_FRAME = ['[data-testid="call-room-frame"]', '#room iframe'];

const wait = (l: Locator, timeout = 8000) => l.first().waitFor({ timeout });
const go = async (v: Visit, path: string, ready: (p: Page) => Locator) => {
  await v.page.goto(v.base + path);
  await wait(ready(v.page));
  // let pictures, fonts and entry animations settle before anyone looks
  await v.page.waitForTimeout(400);
};

/**
 * Drops on the open chat's list the files `dropFiles` left in the page: as a person does, the files are held
 * over the list until it shows that it takes them (its dashed outline), and only then let go. A list just
 * drawn may not be listening yet, and a drop it did not hear would be lost.
 */
export async function dropHeld(page: Page) {
  await page.waitForFunction(
    () => {
      const list = document.querySelector('[data-testid="messages-list"]');
      const data = (window as { heldFiles?: DataTransfer }).heldFiles;
      if (!list || !data) return false;
      if ([...list.classList].some((c) => /^_drag_/.test(c))) return true;
      list.dispatchEvent(new DragEvent('dragenter', { dataTransfer: data, bubbles: true, cancelable: true }));
      return false;
    },
    undefined,
    { polling: 100, timeout: 10000 },
  );
  await page.evaluate(() => {
    const data = (window as { heldFiles?: DataTransfer }).heldFiles!;
    document.querySelector('[data-testid="messages-list"]')!.dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
  });
  await wait(page.getByTestId('files-to-send'));
}

/** Takes up pictures (a `width` by `height` PNG each) and documents, as a person picks them in a folder. */
export async function holdFiles(page: Page, files: ({ name: string; width: number; height: number } | { name: string; text: string })[]) {
  await page.evaluate(async (files) => {
    const data = new DataTransfer();
    for (const f of files) {
      if ('text' in f) {
        data.items.add(new File([f.text], f.name, { type: 'text/plain' }));
        continue;
      }
      const c = document.createElement('canvas');
      c.width = f.width;
      c.height = f.height;
      const ctx = c.getContext('2d')!;
      ctx.fillStyle = '#3080c0';
      ctx.fillRect(0, 0, f.width, f.height);
      const blob = await new Promise<Blob>((resolve) => c.toBlob((b) => resolve(b!), 'image/png'));
      data.items.add(new File([blob], f.name, { type: 'image/png' }));
    }
    (window as { heldFiles?: DataTransfer }).heldFiles = data;
  }, files);
}

/** Drops a small picture and a document on the open chat, as a person drags files from a folder. */
async function dropFiles(page: Page) {
  await holdFiles(page, [
    { name: 'высокая.png', width: 400, height: 600 },
    { name: 'план.txt', text: 'план' },
  ]);
  await dropHeld(page);
}

async function openViewerEdit(v: Visit) {
  await go(v, `/chats/all/chat/${v.ids.music}`, (p) => p.getByTestId('messages-list'));
  await dropFiles(v.page);
  // the dialog scrolls its list: a person turns the wheel until the picture shows
  const picture = v.page.getByTestId('files-to-send').locator('[data-kind="image"] img');
  const at = await wheelInMiddleTo(v.page, picture);
  await v.page.mouse.click(at.x, at.y);
  await wait(v.page.getByTestId('media-viewer'));
}

/** Plays the last audio of the music chat and waits for the bar to finish opening. */
export async function playAudio(v: Visit) {
  await go(v, `/chats/all/chat/${v.ids.music}`, (p) => p.getByTestId('message-audios'));
  const audio = v.page.getByTestId('message-audios').last();
  await audio.scrollIntoViewIfNeeded();
  await press(audio.getByRole('button').first());
  await wait(v.page.getByTestId('player-bar'));
  // a person waits for the bar to finish opening before reaching for its controls
  await v.page.waitForFunction(() => {
    const bar = document.querySelector('[data-testid="player-bar"]');
    if (!bar) return false;
    const s = getComputedStyle(bar);
    return bar.getBoundingClientRect().height >= 59 && s.opacity === '1' && s.overflow === 'visible';
  }, undefined, { timeout: 8000 });
}

const rightClick = (l: Locator) => press(l, { button: 'right' });

export const STOPS: Stop[] = [
  { name: 'chats', main: true, user: 'anna_smirnova', open: (v) => go(v, '/chats/all', (p) => p.getByTestId('chat-card')) },
  {
    name: 'chats-hover',
    user: 'anna_smirnova',
    open: async (v) => {
      await go(v, `/chats/all/chat/${v.ids.annaIvan}`, (p) => p.getByTestId('messages-list'));
      const cards = v.page.getByTestId('chat-card');
      if ((await cards.count()) > 1) await v.page.mouse.move(...(await centreOf(cards.nth(1))));
    },
  },
  { name: 'chat-open', main: true, user: 'anna_smirnova', open: (v) => go(v, `/chats/all/chat/${v.ids.annaIvan}`, (p) => p.getByTestId('message-bubble')) },
  { name: 'chat-group', main: true, user: 'anna_smirnova', open: (v) => go(v, `/chats/all/chat/${v.ids.hike}`, (p) => p.getByTestId('message-bubble')) },
  { name: 'chat-media', main: true, user: 'ivan_petrov', open: (v) => go(v, `/chats/all/chat/${v.ids.music}`, (p) => p.getByTestId('message-bubble')) },
  {
    name: 'message-menu',
    user: 'anna_smirnova',
    open: async (v) => {
      await go(v, `/chats/all/chat/${v.ids.annaIvan}`, (p) => p.getByTestId('message-text'));
      await rightClick(await inView(v.page.getByTestId('message-text')));
      await wait(v.page.getByTestId('message-menu'));
    },
  },
  {
    name: 'forward-picker',
    user: 'anna_smirnova',
    open: async (v) => {
      await go(v, `/chats/all/chat/${v.ids.annaIvan}`, (p) => p.getByTestId('message-text'));
      await rightClick(await inView(v.page.getByTestId('message-text')));
      await press(v.page.getByRole('menuitem', { name: 'Переслать' }));
      await wait(v.page.getByTestId('forward-picker'));
    },
  },
  {
    name: 'chat-search',
    user: 'anna_smirnova',
    open: async (v) => {
      await go(v, `/chats/all/chat/${v.ids.annaIvan}`, (p) => p.getByTestId('chat-header'));
      await press(v.page.getByTestId('chat-header').getByRole('button', { name: 'Поиск по чату' }));
      await wait(v.page.getByTestId('search-messages'));
    },
  },
  {
    name: 'composer-emoji',
    user: 'anna_smirnova',
    open: async (v) => {
      await go(v, `/chats/all/chat/${v.ids.annaIvan}`, (p) => p.getByTestId('composer'));
      await press(v.page.getByTestId('composer').getByRole('button', { name: 'Эмодзи' }));
      // a person waits for the emoji to show, not for the spinner before them
      await wait(v.page.getByRole('dialog', { name: 'Эмодзи' }).locator('button[data-epr-unified]'));
      await v.page.waitForTimeout(300);
    },
  },
  {
    name: 'files-to-send',
    user: 'ivan_petrov',
    open: async (v) => {
      await go(v, `/chats/all/chat/${v.ids.music}`, (p) => p.getByTestId('messages-list'));
      await dropFiles(v.page);
    },
  },
  {
    name: 'viewer',
    main: true,
    user: 'ivan_petrov',
    open: async (v) => {
      await go(v, `/chats/all/chat/${v.ids.music}`, (p) => p.getByTestId('image-item'));
      const picture = v.page.getByTestId('image-item').last();
      await picture.scrollIntoViewIfNeeded();
      await press(picture);
      await wait(v.page.getByTestId('viewer-picture'));
      await v.page.waitForTimeout(400);
    },
  },
  {
    name: 'viewer-video',
    user: 'ivan_petrov',
    open: async (v) => {
      await go(v, `/chats/all/chat/${v.ids.music}`, (p) => p.getByTestId('video-item'));
      const video = v.page.getByTestId('video-item').last();
      await video.scrollIntoViewIfNeeded();
      await press(video);
      await wait(v.page.getByTestId('video-player'));
      await v.page.waitForTimeout(400);
    },
  },
  { name: 'viewer-edit', user: 'ivan_petrov', open: openViewerEdit },
  {
    name: 'viewer-draw',
    user: 'ivan_petrov',
    open: async (v) => {
      await openViewerEdit(v);
      await press(v.page.getByTestId('media-viewer').getByRole('button', { name: 'Рисовать' }));
      await wait(v.page.getByTestId('draw-control'));
      const width = v.page.getByTestId('media-viewer').getByRole('button', { name: /Толщина|Ширина/ });
      if (await width.count()) await press(width);
      await v.page.waitForTimeout(300);
    },
  },
  {
    name: 'viewer-crop',
    user: 'ivan_petrov',
    open: async (v) => {
      await openViewerEdit(v);
      await press(v.page.getByTestId('media-viewer').getByRole('button', { name: 'Обрезать' }));
      await wait(v.page.getByTestId('crop-size'));
    },
    ignore: ['.cropper-container'],
  },
  { name: 'player-in-chat', main: true, user: 'ivan_petrov', open: playAudio },
  {
    name: 'player-volume',
    user: 'ivan_petrov',
    open: async (v) => {
      await playAudio(v);
      await press(v.page.getByTestId('player-volume'));
      await v.page.waitForTimeout(300);
    },
  },
  {
    name: 'player-out-of-chat',
    user: 'ivan_petrov',
    open: async (v) => {
      await playAudio(v);
      await press(v.page.getByRole('navigation').getByRole('button', { name: 'Контакты' }));
      await wait(v.page.getByTestId('contacts-list'));
    },
  },
  { name: 'chat-bot', main: true, user: 'anna_smirnova', open: (v) => go(v, '/chats/all/chat_gpt', (p) => p.getByTestId('chat-gpt')) },
  { name: 'create-chat', user: 'anna_smirnova', open: (v) => go(v, '/chats/all?dialog=create-chat', (p) => p.getByTestId('create-chat')) },
  {
    name: 'group-profile',
    user: 'anna_smirnova',
    open: (v) => go(v, `/chats/all/chat/${v.ids.hike}?dialog=group-profile`, (p) => p.getByTestId('group-profile')),
  },
  {
    name: 'group-profile-media',
    user: 'ivan_petrov',
    open: async (v) => {
      await go(v, `/chats/all/chat/${v.ids.music}?dialog=group-profile`, (p) => p.getByTestId('group-profile'));
      const tabs = v.page.getByTestId('group-profile').getByRole('tab');
      await wait(tabs);
      // the row is wider than the dialog: a person turns the wheel over its first tab until the last one shows
      const at = await wheelTo(tabs.first(), tabs.last(), 120);
      await v.page.mouse.click(at.x, at.y);
      // the pill takes its colour in half a second and the row brings it fully into view
      await v.page.waitForTimeout(800);
    },
  },
  { name: 'add-members', user: 'anna_smirnova', open: (v) => go(v, `/chats/all/chat/${v.ids.hike}?dialog=add-members`, (p) => p.getByTestId('add-members')) },
  { name: 'edit-chat', user: 'anna_smirnova', open: (v) => go(v, `/chats/all/chat/${v.ids.hike}?dialog=edit-chat`, (p) => p.getByTestId('edit-chat')) },
  {
    name: 'private-profile',
    user: 'anna_smirnova',
    open: async (v) => {
      await go(v, `/chats/all/chat/${v.ids.annaIvan}`, (p) => p.getByTestId('chat-header'));
      await press(v.page.getByTestId('chat-header').getByRole('button', { name: 'Профиль чата' }));
      await wait(v.page.getByTestId('private-profile'));
    },
  },
  { name: 'contacts', main: true, user: 'anna_smirnova', open: (v) => go(v, '/contacts/personal', (p) => p.getByTestId('contacts-list')) },
  {
    name: 'contact-profile',
    main: true,
    user: 'anna_smirnova',
    open: async (v) => {
      await go(v, '/contacts/personal', (p) => p.getByTestId('contacts-list').getByTestId('card-row'));
      await press(v.page.getByTestId('contacts-list').getByTestId('card-row').first());
      await v.page.waitForURL(/\/contact\//);
      await v.page.waitForTimeout(500);
    },
  },
  { name: 'directory', main: true, user: 'anna_smirnova', open: (v) => go(v, `/contacts/company/${v.ids.company}`, (p) => p.getByTestId('department')) },
  {
    name: 'employee-profile',
    main: true,
    user: 'anna_smirnova',
    open: async (v) => {
      await go(v, `/contacts/company/${v.ids.company}`, (p) => p.getByTestId('department'));
      const rows = v.page.getByTestId('department').getByTestId('card-row');
      if (!(await rows.count())) await press(v.page.getByTestId('department').getByRole('button').first());
      await wait(rows);
      await press(await inView(rows));
      await v.page.waitForURL(/\/employee\//);
      await v.page.waitForTimeout(500);
    },
  },
  { name: 'profile', main: true, user: 'anna_smirnova', open: (v) => go(v, '/profile', (p) => p.getByTestId('viewer-profile')) },
  { name: 'profile-editor', main: true, user: 'anna_smirnova', open: (v) => go(v, '/profile/info_settings', (p) => p.getByTestId('profile-settings')) },
  { name: 'profile-policy', user: 'anna_smirnova', open: (v) => go(v, '/profile/policy', (p) => p.getByTestId('main-layout')) },
  { name: 'profile-support', user: 'anna_smirnova', open: (v) => go(v, '/profile/support', (p) => p.getByTestId('main-layout')) },
  { name: 'settings', main: true, user: 'anna_smirnova', open: (v) => go(v, '/profile/app_settings', (p) => p.getByRole('switch', { name: 'На всех устройствах' })) },
  {
    name: 'sessions',
    user: 'anna_smirnova',
    open: async (v) => {
      await go(v, '/profile/app_settings', (p) => p.locator('[data-row="devices"]'));
      const row = v.page.locator('[data-row="devices"]');
      const at = await wheelTo(v.page.getByTestId('app-settings'), row);
      await v.page.mouse.click(at.x, at.y);
      await wait(v.page.getByTestId('sessions-dialog').getByText('Это устройство'));
    },
  },
  {
    name: 'sign-out-confirm',
    user: 'anna_smirnova',
    open: async (v) => {
      await go(v, '/profile/app_settings', (p) => p.locator('[data-row="logout"]'));
      const row = v.page.locator('[data-row="logout"]');
      const at = await wheelTo(v.page.getByTestId('app-settings'), row);
      await v.page.mouse.click(at.x, at.y);
      await wait(v.page.getByRole('dialog'));
    },
  },
  { name: 'filling-step1', user: 'newcomer', open: (v) => go(v, '/filling_profile/step1', (p) => p.getByTestId('step-line')) },
  {
    // shown only while the window is under 450 by 470: a person narrows it
    name: 'warning-size',
    user: 'anna_smirnova',
    // the window grows back and the warning steps back to the chats before the next stop loads its page
    leave: async (v, size) => {
      await v.page.setViewportSize(size);
      await v.page.waitForURL((url) => !url.pathname.startsWith('/warning'));
    },
    open: async (v) => {
      await go(v, '/chats/all', (p) => p.getByTestId('chat-card'));
      await v.page.setViewportSize({ width: 440, height: Math.min(v.page.viewportSize()!.height, 460) });
      await wait(v.page.getByText('минимальная ширина: 450px'));
    },
  },
  { name: 'warning-server', user: 'anna_smirnova', open: (v) => go(v, '/warning/server', (p) => p.locator('#root *')) },
  { name: 'update', user: 'anna_smirnova', open: (v) => go(v, '/update', (p) => p.getByTestId('update-page')) },
  {
    name: 'pre-join',
    user: 'anna_smirnova',
    open: (v) => go(v, `/call/pre_join/${callData(v)}`, (p) => p.getByTestId('pre-join')),
  },
  {
    name: 'call-room',
    user: 'anna_smirnova',
    frame: ROOM_FRAME,
    // the room is the conference's frame: looked at once it shows her own tile with its video and the toolbar
    open: async (v) => {
      await v.page.goto(v.base + `/call/room/${callData(v)}`);
      const room = v.page.frameLocator(ROOM_FRAME[0]).frameLocator(ROOM_FRAME[1]);
      await wait(room.locator('.tile[data-local] video'), 20000);
      await wait(room.locator('#toolbar #hangup'));
      await room.locator('.tile[data-local] video').first().evaluate(
        (video: HTMLVideoElement) =>
          new Promise<void>((done, fail) => {
            if (video.readyState >= 2) return done();
            video.addEventListener('loadeddata', () => done(), { once: true });
            setTimeout(() => fail(new Error('her own video never shows a picture')), 10000);
          }),
      );
      await v.page.waitForTimeout(400);
    },
  },
];

function callData(v: Visit) {
  const meet = { roomId: 'layoutcheckroom0000000000000000', chatId: v.ids.annaIvan, callId: 1, avatar: '', name: 'Иван Петров', initiatorId: 1, users_ids: [2], type: 'out' };
  return encodeURIComponent(JSON.stringify(meet));
}

/** The first of `list` a person could press now (the list opens at its newest end). */
async function inView(list: Locator): Promise<Locator> {
  const n = await list.count();
  for (let i = n - 1; i >= 0; i--) {
    const one = list.nth(i);
    if (await reach(one, 0).then(() => true, () => false)) return one;
  }
  return list.last();
}

async function centreOf(l: Locator): Promise<[number, number]> {
  const s = await reach(l);
  return [s.x, s.y];
}

export type Tourist = { context: BrowserContext; page: Page };

/**
 * Opens every stop in `theme` at `size`, one signed-in context per user, and hands each opened screen to
 * `look`; a stop that cannot be opened is handed over with the reason.
 */
export async function walk(
  browser: Browser,
  base: string,
  theme: Theme,
  size: { width: number; height: number },
  look: (stop: Stop, page: Page, failed?: string) => Promise<void>,
  only: (stop: Stop) => boolean = () => true,
) {
  const ids = await tourIds(base);
  const people = new Map<User, Tourist>();
  try {
    for (const stop of STOPS.filter(only)) {
      let person = people.get(stop.user);
      if (!person) {
        person = await tourContext(browser, base, stop.user, theme, size);
        people.set(stop.user, person);
      }
      let failed: string | undefined;
      try {
        await stop.open({ page: person.page, base, ids });
      } catch (e) {
        failed = (e as Error).message.split('\n')[0];
      }
      await look(stop, person.page, failed);
      await stop.leave?.({ page: person.page, base, ids }, size).catch(() => {});
      // whatever the stop left playing or open ends with the next load
      await person.page.keyboard.press('Escape').catch(() => {});
    }
  } finally {
    for (const p of people.values()) await p.context.close();
  }
}
