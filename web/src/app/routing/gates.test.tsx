import { act, render } from '@testing-library/react';
import { MemoryRouter, useLocation } from 'react-router';
import { installFakeHost, type FakeHost } from '../../../tests/unit/fake-host';
import { useProfileGate, useUpdateGate } from './gates';

let seenPath = '';
function Probe({ signedIn, online }: { signedIn: boolean; online: boolean }) {
  useUpdateGate(signedIn, online);
  seenPath = useLocation().pathname;
  return null;
}

const emitted = (fake: FakeHost) => fake.sent.filter((m) => m.message?.cmd === 'emit').map((m) => m.message.event);

describe('the update gate', () => {
  let fake: FakeHost;
  beforeEach(() => {
    fake = installFakeHost();
  });
  afterEach(() => fake.uninstall());

  it('inside the host, online and signed in: a newer version opens the update page', async () => {
    render(
      <MemoryRouter initialEntries={['/chats/all']}>
        <Probe signedIn online />
      </MemoryRouter>,
    );
    await vi.waitFor(() => expect(emitted(fake)).toEqual(['host://update']));
    await act(async () => fake.emit('host://update-available', { version: '0.0.149' }));
    await vi.waitFor(() => expect(seenPath).toBe('/update'));
  });

  it.each([
    ['up to date', 'host://update-status', { status: 'UPTODATE' }],
    ['a failed check', 'host://update-status', { status: 'ERROR', error: 'no endpoint answered' }],
  ])('%s leaves the window where it is', async (_n, event, payload) => {
    render(
      <MemoryRouter initialEntries={['/contacts/personal']}>
        <Probe signedIn online />
      </MemoryRouter>,
    );
    await vi.waitFor(() => expect(emitted(fake)).toEqual(['host://update']));
    await act(async () => fake.emit(event, payload));
    await act(async () => fake.emit('host://update-available', {}));
    expect(seenPath).toBe('/contacts/personal');
  });

  it.each([
    ['offline', '/chats/all', true, false, true],
    ['signed out', '/chats/all', false, true, true],
    ['a call window', '/call/pre_join/%7B%7D', true, true, true],
    ['a browser tab', '/chats/all', true, true, false],
  ])('never checks %s, not even once it is online', async (_n, at, signedIn, online, inHost) => {
    if (!inHost) fake.uninstall();
    const { rerender } = render(
      <MemoryRouter initialEntries={[at]}>
        <Probe signedIn={signedIn} online={online} />
      </MemoryRouter>,
    );
    rerender(
      <MemoryRouter initialEntries={[at]}>
        <Probe signedIn online />
      </MemoryRouter>,
    );
    await act(async () => {});
    expect(fake.sent).toEqual([]);
  });
});

describe('the profile gate', () => {
  function Gate({ viewer }: { viewer: { nickname: string } | null }) {
    useProfileGate(true, viewer as never);
    seenPath = useLocation().pathname;
    return null;
  }
  const at = (path: string, viewer: { nickname: string } | null) =>
    render(
      <MemoryRouter initialEntries={[path]}>
        <Gate viewer={viewer} />
      </MemoryRouter>,
    );

  it.each([
    ['a viewer without a nickname goes to the filling', '/chats/all', '', '/filling_profile'],
    ['a page that starts on the filling with a nickname goes on to the chats', '/filling_profile', 'anna', '/chats'],
    ['the server warning with a viewer goes on to the chats', '/warning/server', 'anna', '/chats'],
  ])('%s', async (_n, path, nickname, expected) => {
    at(path, { nickname });
    await vi.waitFor(() => expect(seenPath).toBe(expected));
  });

  it('the nickname saved by the first step does not throw the filler out of the filling', async () => {
    const { rerender } = at('/filling_profile', { nickname: '' });
    expect(seenPath).toBe('/filling_profile');
    // her profile comes back with the nickname while she is still on the first step
    rerender(
      <MemoryRouter initialEntries={['/filling_profile']}>
        <Gate viewer={{ nickname: 'second_user' }} />
      </MemoryRouter>,
    );
    await act(async () => {});
    expect(seenPath).toBe('/filling_profile');
  });
});
