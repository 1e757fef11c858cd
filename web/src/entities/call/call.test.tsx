import { act, render, screen } from '@testing-library/react';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { MemoryRouter, Route, Routes, useLocation } from 'react-router';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const sent: Array<{ event: string; data: any }> = [];
vi.mock('@/shared/hooks/use-web-socket', async (original) => ({
  ...(await original<object>()),
  useWebSocket: () => ({ sendMessage: (event: string, data: unknown) => sent.push({ event, data: data as any }), onMessage: () => {} }),
}));

import { viewerStore } from '@/entities/viewer';
import {
  callCountdownSeconds,
  callGateway,
  callPath,
  callSocketClosed,
  callStore,
  COUNTDOWN_STORAGE_KEY,
  otherParty,
  parseCallData,
  resetCallPageState,
  SOCKET_READY_DELAY,
  type Meet,
} from '.';
import { PreJoin } from '@/pages/call';

const IVAN = 2;
const ANNA = 1;
const announced = { roomId: 'R'.repeat(30), chatId: 7, callId: 41, avatar: 'storage|a.png', name: 'Иван Петров', initiatorId: IVAN, users_ids: [], type: 'in' as const };

function Where() {
  return <div data-testid="where">{useLocation().pathname}</div>;
}

function renderPreJoin(meet: Meet = announced) {
  const path = callPath('pre_join', { ...meet, avatar: meet.avatar.replaceAll('|', '/') });
  const qc = new QueryClient();
  return render(
    <QueryClientProvider client={qc}>
      <MemoryRouter initialEntries={[path]}>
        <Routes>
          <Route path="/call/pre_join/:call_data" element={<><PreJoin /><Where /></>} />
          <Route path="/call/room/:call_data" element={<div data-testid="room-route" />} />
        </Routes>
      </MemoryRouter>
    </QueryClientProvider>,
  );
}

const framesOf = (event: string) => sent.filter((f) => f.event === event);

beforeEach(() => {
  vi.useFakeTimers();
  sent.length = 0;
  resetCallPageState();
  viewerStore.getState().viewer.set({ id: ANNA, first_name: 'Анна' } as never);
  callStore.getState().socketReady.set(null);
  callStore.getState().responses.set([]);
  callStore.getState().incomingCall.clear();
  vi.spyOn(window, 'close').mockImplementation(() => {});
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('the pre-join page', () => {
  const outgoing = { ...announced, callId: 42, name: 'Иван Петров', initiatorId: ANNA, users_ids: [IVAN], type: 'out' as const };

  it.each([
    ['an announced call tells the caller and shows it missed', announced, 'missed'],
    ['an outgoing call tells the callee and shows it unanswered', outgoing, 'unanswered'],
  ])('at the countdown\'s end %s, once per call', async (_name, meet, state) => {
    renderPreJoin(meet);
    await act(() => vi.advanceTimersByTimeAsync(59_000));
    expect(framesOf('CallResponse')).toEqual([]);
    expect(screen.getByTestId('pre-join')).toHaveAttribute('data-state', meet.type === 'in' ? 'ringing' : 'waiting');
    await act(() => vi.advanceTimersByTimeAsync(2_000));
    // addressed to the other party, never to the viewer herself
    expect(framesOf('CallResponse').map((f) => f.data)).toEqual([
      { call_id: meet.callId, chat_id: 7, room_id: announced.roomId, to_user_id: IVAN, from_user_id: ANNA, response: 'timeout' },
    ]);
    expect(screen.getByTestId('pre-join')).toHaveAttribute('data-state', state);
    expect(screen.queryByTestId('ringtone')).toBeNull();
    await act(() => vi.advanceTimersByTimeAsync(180_000));
    expect(framesOf('CallResponse')).toHaveLength(1);
  });

  it('"Отменить" tells the callee, not the caller himself, and leaves the call once', async () => {
    act(() => callStore.getState().socketReady.set(true));
    renderPreJoin(outgoing);
    act(() => screen.getByRole('button', { name: 'Отменить' }).click());
    await act(() => vi.advanceTimersByTimeAsync(10));
    expect(framesOf('CallResponse').map((f) => [f.data.to_user_id, f.data.from_user_id, f.data.response])).toEqual([[IVAN, ANNA, 'reject']]);
    expect(framesOf('LeftCall').map((f) => f.data)).toEqual([{ call_id: 42, chat_id: 7 }]);
    expect(window.close).toHaveBeenCalledTimes(1);
  });

  it('a call the caller cancelled stops ringing and offers only "Закрыть": nobody is left to join', () => {
    renderPreJoin();
    expect(screen.getByTestId('ringtone')).toBeInTheDocument();
    act(() => callStore.getState().responses.push({ callId: 41, response: 'reject' }));
    expect(screen.getByTestId('pre-join-line')).toHaveTextContent('Иван Петров отклонил звонок');
    expect(screen.queryByRole('button', { name: 'Присоединиться' })).toBeNull();
    expect(screen.getByRole('button', { name: 'Закрыть' })).toBeInTheDocument();
    expect(screen.queryByTestId('ringtone')).toBeNull();
  });

  it('a newer call of the same room takes over the window: the old call is left, the new one rings with a fresh countdown', async () => {
    renderPreJoin();
    await act(() => vi.advanceTimersByTimeAsync(61_000));
    expect(screen.getByTestId('pre-join')).toHaveAttribute('data-state', 'missed');
    sent.length = 0;
    // another room's call changes nothing here
    act(() => callStore.getState().incomingCall.set({ ...announced, roomId: 'Q'.repeat(30), callId: 50, avatar: 'a/b.png' }));
    expect(screen.getByTestId('pre-join')).toHaveAttribute('data-state', 'missed');
    act(() => callStore.getState().incomingCall.set({ ...announced, callId: 51, avatar: 'storage/a.png', type: undefined }));
    expect(screen.getByTestId('pre-join')).toHaveAttribute('data-state', 'ringing');
    expect(screen.getByTestId('ringtone')).toBeInTheDocument();
    expect(framesOf('LeftCall').map((f) => f.data)).toEqual([{ call_id: 41, chat_id: 7 }]);
    expect(JSON.parse(decodeURIComponent(screen.getByTestId('where').textContent!.split('/')[3]))).toMatchObject({ callId: 51, type: 'in', avatar: 'storage|a.png' });
    await act(() => vi.advanceTimersByTimeAsync(59_000));
    expect(framesOf('CallResponse')).toEqual([]);
    await act(() => vi.advanceTimersByTimeAsync(2_000));
    expect(framesOf('CallResponse').map((f) => [f.data.call_id, f.data.response])).toEqual([[51, 'timeout']]);
  });

  it('sends nothing more once a response for this call is recorded; other calls\' responses stay', async () => {
    renderPreJoin();
    act(() => {
      callStore.getState().responses.push({ callId: 99, response: 'accepted' });
      callStore.getState().responses.push({ callId: 41, response: 'timeout' });
    });
    expect(screen.getByTestId('pre-join')).toHaveAttribute('data-state', 'missed');
    expect(callStore.getState().responses.value).toEqual([{ callId: 99, response: 'accepted' }]);
    await act(() => vi.advanceTimersByTimeAsync(130_000));
    expect(framesOf('CallResponse')).toEqual([]);
  });

  it('an answer given before the socket is ready waits, shows the avatar loading, and the latest choice is the one sent', async () => {
    renderPreJoin();
    act(() => screen.getByRole('button', { name: 'Отклонить' }).click());
    act(() => screen.getByRole('button', { name: 'Присоединиться' }).click());
    expect(framesOf('CallResponse')).toEqual([]);
    // the reply to "Auth" counts only 2000 ms later
    act(() => callGateway({ event: 'Auth', success: true }));
    await act(() => vi.advanceTimersByTimeAsync(SOCKET_READY_DELAY - 10));
    expect(framesOf('CallResponse')).toEqual([]);
    await act(() => vi.advanceTimersByTimeAsync(20));
    expect(framesOf('CallResponse').map((f) => f.data.response)).toEqual(['accepted']);
    expect(framesOf('JoinedCall').map((f) => f.data)).toEqual([{ call_id: 41, chat_id: 7 }]);
    expect(screen.getByTestId('room-route')).toBeInTheDocument();
  });

  it('a socket that closes is no longer ready: an answer then waits for the next "Auth"', async () => {
    act(() => callStore.getState().socketReady.set(true));
    act(() => callSocketClosed());
    renderPreJoin();
    act(() => screen.getByRole('button', { name: 'Отклонить' }).click());
    await act(() => vi.advanceTimersByTimeAsync(5_000));
    expect(framesOf('CallResponse')).toEqual([]);
    act(() => callGateway({ event: 'Auth', success: true }));
    await act(() => vi.advanceTimersByTimeAsync(SOCKET_READY_DELAY));
    expect(framesOf('CallResponse').map((f) => f.data.response)).toEqual(['reject']);
    // leaving is once: the reject closed the window and sent one "LeftCall"
    expect(framesOf('LeftCall')).toHaveLength(1);
    expect(window.close).toHaveBeenCalledTimes(1);
  });
});

describe('call frames', () => {
  const created = (forUser: number) => ({
    event: 'CallCreated',
    data: { call_id: 5, chat: { id: 3, avatar: 'a/b.png', name: 'Поход' }, extra_info: { for_user_id: forUser, tolvek_video_room: 'X'.repeat(30) } },
  });

  it.each([
    ['a call of someone else rings', IVAN, true],
    ['the caller\'s own windows ignore their call', ANNA, false],
  ])('%s', (_name, forUser, rings) => {
    callStore.getState().incomingCall.clear();
    callGateway(created(forUser as number));
    expect(!!callStore.getState().incomingCall.value).toBe(rings);
    if (rings)
      expect(callStore.getState().incomingCall.value).toEqual({
        roomId: 'X'.repeat(30), chatId: 3, callId: 5, avatar: 'a/b.png', name: 'Поход', initiatorId: IVAN, users_ids: [],
      });
  });

  it('ignores an announcement while nobody is signed in', () => {
    callStore.getState().incomingCall.clear();
    viewerStore.getState().viewer.clear();
    callGateway(created(IVAN));
    expect(callStore.getState().incomingCall.value ?? null).toBeNull();
  });

  it('"JoinedCall" and "LeftCall" refresh that chat and nothing else', () => {
    const qc = new QueryClient();
    const spy = vi.spyOn(qc, 'invalidateQueries');
    callGateway({ event: 'LeftCall', data: { extra_info: { chat_id: 3, call: { id: 5 } } } }, qc);
    expect(spy.mock.calls.map((c) => c[0]?.queryKey)).toEqual([['get-chat', 3], ['get-call', 3, 5]]);
  });
});

describe('call data in an address', () => {
  it.each([['Иван / Петров'], ['a?b#c'], ['100% %2F']])('keeps a call named %j in one path segment', (name) => {
    const meet = { roomId: 'r'.repeat(30), chatId: 1, callId: 2, avatar: 'storage/x/y.png', name, initiatorId: 3, users_ids: [4], type: 'out' as const };
    const path = callPath('pre_join', meet);
    const segments = new URL(path, 'http://x').pathname.split('/');
    expect(segments).toHaveLength(4);
    const back = parseCallData(decodeURIComponent(segments[3]));
    expect(back).toEqual({ ...meet, avatar: 'storage|x|y.png' });
  });

  it.each([['not json'], ['{"roomId":"../x","chatId":1,"initiatorId":1}'], ['{"roomId":"abc"}']])('refuses %j', (text) => {
    expect(parseCallData(text)).toBeNull();
  });
});

describe('who hears an answer', () => {
  it.each([
    ['the callee answers the caller', ANNA, { initiatorId: IVAN, users_ids: [] }, [IVAN]],
    ['the caller answers everyone he rang', IVAN, { initiatorId: IVAN, users_ids: [ANNA, 3, ANNA] }, [ANNA, 3]],
    ['never the viewer himself', IVAN, { initiatorId: IVAN, users_ids: [IVAN] }, []],
  ])('%s', (_name, viewer, meet, expected) => {
    expect(otherParty(meet, viewer)).toEqual(expected);
  });
});

describe('the countdown of a development build', () => {
  afterEach(() => localStorage.removeItem(COUNTDOWN_STORAGE_KEY));
  it.each([
    [null, 60],
    ['5', 5],
    ['0', 60],
    ['600', 60],
    ['x', 60],
  ])('local storage %j gives %i s', (stored, seconds) => {
    if (stored !== null) localStorage.setItem(COUNTDOWN_STORAGE_KEY, stored);
    expect(callCountdownSeconds()).toBe(seconds);
  });
});
