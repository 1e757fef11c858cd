import { act, render } from '@testing-library/react';
import { ATTEMPT_KEY } from '../lib/service';
import { WebView, resetWebViewForTests } from './web-view';

describe('the return page of the sign-in', () => {
  afterEach(() => {
    vi.useRealTimers();
    sessionStorage.clear();
    window.history.pushState({}, '', '/');
    Reflect.deleteProperty(navigator, 'geolocation');
  });

  it('asks for the position as it opens, while the exchange waits its second, and asks once', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const getCurrentPosition = vi.fn((_ok: PositionCallback, refuse: PositionErrorCallback) =>
      setTimeout(() => refuse({ code: 1 } as GeolocationPositionError), 900),
    );
    Object.defineProperty(navigator, 'geolocation', { value: { getCurrentPosition }, configurable: true });
    sessionStorage.setItem(ATTEMPT_KEY, JSON.stringify({ verifier: 'v', state: 's' }));
    window.history.pushState({}, '', '/callback?code=c&state=s');
    resetWebViewForTests();

    render(<WebView />);
    expect(getCurrentPosition).toHaveBeenCalledOnce();
    await act(async () => {
      await vi.advanceTimersByTimeAsync(1500);
    });
    expect(getCurrentPosition).toHaveBeenCalledOnce();
  });
});
