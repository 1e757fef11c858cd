import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { QueryClient } from '@tanstack/react-query';
import { axiosClient } from '@/shared/lib/axios-client';
import { messageActions } from '@/entities/message/model/api';
import { FAILED_SENDS_STORAGE, failedSends, isLocalId, keepFailedSends, messageKey, persistFailedSends, storedFailedSends } from '@/entities/message';
import type { Message } from '@/entities/message/model/types';
import { items, message, newClient, paged, signIn, single, user, VIEWER_ID } from './fixtures';

// A page's life is its memory: a "new page" here starts with an empty set of failed texts and a new cache,
// with only local storage carried over, as after a reload or a restart of the program.

let posts: { body: unknown; resolve: (v: unknown) => void; reject: (e: unknown) => void }[];
let qc: QueryClient;
let stops: (() => void)[];
const fail = () => Object.assign(new Error('Request failed with status code 500'), { response: { status: 500 } });
const shown = () => items<Message>(qc, ['get-messages', 1])![0];

function newPage(viewerId: number | null = VIEWER_ID) {
  for (const stop of stops.splice(0)) stop();
  failedSends.clear();
  signIn(viewerId);
  qc = newClient();
  qc.setQueryData(['get-viewer'], single({ user: user(viewerId ?? 0, { first_name: 'Я' }), session: { id: 's' }, companies: [] }));
  stops.push(keepFailedSends(qc), persistFailedSends(() => viewerId));
  // the chat's messages as the server gives them
  qc.setQueryData(['get-messages', 1], paged([[message(12), message(11)]]));
}

async function failText(text: string) {
  const done = messageActions.sendText(qc, { text, chatId: 1 });
  posts.at(-1)!.reject(fail());
  await expect(done).rejects.toThrow();
  return messageKey(shown().find((m) => m.text === text)!);
}

beforeEach(() => {
  localStorage.clear();
  posts = [];
  stops = [];
  vi.spyOn(axiosClient, 'post').mockImplementation(((_: string, body?: unknown) => new Promise((resolve, reject) => posts.push({ body, resolve, reject }))) as any);
  newPage();
});
afterEach(() => {
  for (const stop of stops.splice(0)) stop();
  vi.restoreAllMocks();
});

describe('failed texts across pages', () => {
  it('come back failed in a new page, newest first, at the newest end of the fetched chat; sent again they leave the storage', async () => {
    const first = await failText('первый');
    const second = await failText('второй');
    newPage();
    expect(shown().map((m) => [m.text, !!m.sendingError, !!m.sending, !!m.isMock])).toEqual([
      ['второй', true, false, true],
      ['первый', true, false, true],
      ['text 12', false, false, false],
      ['text 11', false, false, false],
    ]);
    // a local id, never sent to the backend (as a read mark, say)
    expect(isLocalId(shown()[0].id)).toBe(true);
    const again = messageActions.resend(qc, { chatId: 1, key: first })!;
    posts.at(-1)!.resolve({ status: 200, data: { data: message(20, { text: 'первый' }) } });
    await again;
    expect(storedFailedSends(VIEWER_ID).map((e) => messageKey(e.message))).toEqual([second]);
    newPage();
    expect(shown().map((m) => m.text)).toEqual(['второй', 'text 12', 'text 11']);
  });

  it('a discarded one is gone from the storage too', async () => {
    const key = await failText('лишнее');
    messageActions.discard(qc, { chatId: 1, key });
    expect(localStorage.getItem(FAILED_SENDS_STORAGE)).toBeNull();
    newPage();
    expect(shown().map((m) => m.text)).toEqual(['text 12', 'text 11']);
  });

  it('belong to the viewer who wrote them: another viewer of the same storage gets none', async () => {
    await failText('моё');
    newPage(2);
    expect(shown().map((m) => m.text)).toEqual(['text 12', 'text 11']);
    newPage(VIEWER_ID);
    expect(shown().map((m) => m.text)).toEqual(['моё', 'text 12', 'text 11']);
  });

  it('a window that gives up its own leaves those another window wrote meanwhile', async () => {
    const mine = await failText('из этого окна');
    // another window of the origin failed one of its own
    const stored = JSON.parse(localStorage.getItem(FAILED_SENDS_STORAGE)!);
    stored[VIEWER_ID]['local-1'] = { chatId: 1, at: 1, message: message(1, { key: 'local-1', text: 'из другого окна', isMock: true, sendingError: true }) };
    localStorage.setItem(FAILED_SENDS_STORAGE, JSON.stringify(stored));
    messageActions.discard(qc, { chatId: 1, key: mine });
    expect(storedFailedSends(VIEWER_ID).map((e) => e.message.text)).toEqual(['из другого окна']);
  });

  it.each([
    ['not JSON', '{'],
    ['a list', '[1, 2]'],
    ['entries without a message', JSON.stringify({ [VIEWER_ID]: { a: { chatId: 1 } } })],
    ['an entry of blanks', JSON.stringify({ [VIEWER_ID]: { a: { chatId: 1, at: 1, message: message(3, { text: '  ' }) } } })],
  ])('storage holding %s brings nothing back and breaks nothing', async (_, value) => {
    localStorage.setItem(FAILED_SENDS_STORAGE, value);
    newPage();
    expect(shown().map((m) => m.text)).toEqual(['text 12', 'text 11']);
    await failText('после');
    expect(storedFailedSends(VIEWER_ID).map((e) => e.message.text)).toEqual(['после']);
  });
});

describe('a text of blanks only', () => {
  it.each(['', '   ', ' \n\t '])('%j is not sent and leaves no placeholder', async (text) => {
    await expect(messageActions.sendText(qc, { text, chatId: 1 })).rejects.toThrow();
    expect(posts).toHaveLength(0);
    expect(shown().map((m) => m.text)).toEqual(['text 12', 'text 11']);
  });
});
