import { sinceLastInput } from '.';

describe('the time since the last input', () => {
  afterEach(() => vi.useRealTimers());

  it('is endless before any input, and counts from the newest input anywhere in the page', () => {
    vi.useFakeTimers();
    expect(sinceLastInput()).toBe(Infinity);
    const row = document.body.appendChild(document.createElement('div'));
    // a handler that stops the event does not hide it: the page's own listeners come after
    row.addEventListener('wheel', (e) => e.stopPropagation());
    for (const event of [new WheelEvent('wheel', { bubbles: true }), new KeyboardEvent('keydown', { bubbles: true }), new Event('pointermove', { bubbles: true })]) {
      row.dispatchEvent(event);
      expect(sinceLastInput()).toBe(0);
      vi.advanceTimersByTime(700);
      expect(sinceLastInput()).toBe(700);
    }
    // what is not input leaves the count alone
    row.dispatchEvent(new Event('scroll'));
    expect(sinceLastInput()).toBe(700);
    row.remove();
  });
});
