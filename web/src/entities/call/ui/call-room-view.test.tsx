import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';

// the picture as the room gets it: fetched with the token elsewhere; here it comes when a test says
const picture = vi.hoisted(() => ({ now: null as string | null }));
vi.mock('../lib/room-avatar', () => ({ useRoomAvatar: () => picture.now }));
import { viewerProxy, type Viewer } from '@/entities/viewer';
import { callFrameOrigin, DOMAIN } from '../lib/config';
import { CallRoomView, FRAME_SILENCE_MS } from './call-room-view';

// The call page's side of the room's frame: what it hands the frame, and from whom it hears.
const FRAME = callFrameOrigin();
const PICTURE = 'data:image/png;base64,AAAA';
const anna = () => viewerProxy({ id: 1, first_name: 'Анна', last_name: 'Смирнова', avatar: 'storage/a.png' } as unknown as Viewer);

function renderRoom(viewer = anna()) {
  const close = vi.fn();
  const view = render(<CallRoomView meetId={'R'.repeat(30)} viewer={viewer} close={close} />);
  const frame = screen.getByTestId('call-room-frame') as HTMLIFrameElement;
  const posted = vi.spyOn(frame.contentWindow!, 'postMessage');
  /** a message that reaches the call page from `source` at `origin` */
  const hear = (data: unknown, { origin = FRAME, source = frame.contentWindow as Window | null } = {}) =>
    act(() => {
      window.dispatchEvent(new MessageEvent('message', { data, origin, source }));
    });
  const fromFrame = (type: string) => ({ tolvekCallFrame: 1, type });
  return { ...view, close, frame, posted, hear, fromFrame };
}

afterEach(() => {
  vi.useRealTimers();
  picture.now = null;
});

describe('the call room\'s frame', () => {
  it('is a frame of its own origin with the media rights the room needs; the conference\'s script stays out of the page', () => {
    const { frame } = renderRoom();
    expect(new URL(frame.src).origin).toBe(FRAME);
    expect(FRAME).not.toBe(location.origin);
    expect(frame.getAttribute('allow')).toBe('camera; microphone; display-capture; autoplay; fullscreen');
    expect(frame.hasAttribute('sandbox')).toBe(false);
    expect(document.querySelector('script[src*="external_api.js"]')).toBeNull();
  });

  it('hands the room\'s options to the frame once it says it is there, only to that origin', () => {
    const { hear, posted, fromFrame } = renderRoom();
    hear(fromFrame('ready'));
    expect(posted).toHaveBeenCalledTimes(1);
    const [message, target] = posted.mock.calls[0] as unknown as [any, string];
    expect(target).toBe(FRAME);
    expect(message).toEqual({
      tolvekCallFrame: 1,
      type: 'open',
      options: expect.objectContaining({ domain: DOMAIN, roomName: 'R'.repeat(30), userInfo: { displayName: 'Анна Смирнова', email: '' } }),
    });
    expect(message.options.configOverwrite).toMatchObject({ startWithAudioMuted: false, startWithVideoMuted: true });
    expect(message.options.interfaceConfigOverwrite).toEqual({ DISABLE_JOIN_LEAVE_NOTIFICATIONS: true });
  });

  it.each([
    ['the viewer\'s picture', PICTURE],
    ['"" without a picture', ''],
  ])('once the room is made, gives it %s', (_name, avatar) => {
    picture.now = avatar;
    const { hear, posted, fromFrame } = renderRoom();
    hear(fromFrame('ready'));
    hear(fromFrame('apiReady'));
    expect(posted).toHaveBeenCalledTimes(2);
    expect(posted).toHaveBeenLastCalledWith({ tolvekCallFrame: 1, type: 'command', name: 'avatarUrl', args: [avatar] }, FRAME);
  });

  it('a picture that comes after the room is ready is given then, once', () => {
    const { hear, posted, fromFrame, rerender, close } = renderRoom();
    hear(fromFrame('ready'));
    hear(fromFrame('apiReady'));
    expect(posted).toHaveBeenCalledTimes(1);
    picture.now = PICTURE;
    rerender(<CallRoomView meetId={'R'.repeat(30)} viewer={anna()} close={close} />);
    expect(posted).toHaveBeenCalledTimes(2);
    expect(posted).toHaveBeenLastCalledWith({ tolvekCallFrame: 1, type: 'command', name: 'avatarUrl', args: [PICTURE] }, FRAME);
    // the page's own updates make no second handshake
    rerender(<CallRoomView meetId={'R'.repeat(30)} viewer={anna()} close={close} />);
    expect(posted).toHaveBeenCalledTimes(2);
  });

  it('leaves the call when the room is ready to close, and says so when the server\'s script never came', () => {
    const { hear, close, fromFrame } = renderRoom();
    hear(fromFrame('readyToClose'));
    expect(close).toHaveBeenCalledTimes(1);
    hear(fromFrame('loadFailed'));
    expect(screen.getByText('Не удалось подключиться к звонку')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Закрыть' }));
    expect(close).toHaveBeenCalledTimes(2);
  });

  // a page of another origin, the conference room inside the frame, the page itself: none speaks for the frame
  it.each([
    ['another origin in the frame\'s window', { origin: 'https://localhost:8766' }],
    ['the page\'s own origin', { origin: location.origin }],
    ['the frame\'s origin from another window', { source: window }],
    ['the frame\'s origin from no window', { source: null }],
  ])('hears nothing from %s', (_name, from) => {
    const { hear, posted, close, fromFrame } = renderRoom();
    for (const type of ['ready', 'apiReady', 'readyToClose', 'loadFailed']) hear(fromFrame(type), from as never);
    expect(posted).not.toHaveBeenCalled();
    expect(close).not.toHaveBeenCalled();
    expect(screen.queryByText('Не удалось подключиться к звонку')).toBeNull();
  });

  it('hears nothing untagged, even from the frame', () => {
    const { hear, posted, close } = renderRoom();
    for (const data of [{ type: 'readyToClose' }, { tolvekCallFrame: 2, type: 'readyToClose' }, 'readyToClose', null]) hear(data);
    expect(posted).not.toHaveBeenCalled();
    expect(close).not.toHaveBeenCalled();
  });

  it.each([
    ['stays silent after loading', false, true],
    ['has said it is there', true, false],
  ])('a frame that %s: the room says it cannot connect = %s', (_name, said, fails) => {
    vi.useFakeTimers();
    const { hear, frame, fromFrame } = renderRoom();
    if (said) hear(fromFrame('ready'));
    fireEvent.load(frame);
    act(() => {
      vi.advanceTimersByTime(FRAME_SILENCE_MS - 1);
    });
    expect(screen.queryByText('Не удалось подключиться к звонку')).toBeNull();
    act(() => {
      vi.advanceTimersByTime(1);
    });
    expect(screen.queryByText('Не удалось подключиться к звонку') !== null).toBe(fails);
  });
});
