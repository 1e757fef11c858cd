import { act, renderHook } from '@testing-library/react';
import { SEARCH_PAUSE_MS, useSettledSearch } from './hooks';

// The chat search asks the server with the settled text: what it gives while a user types decides
// how many requests go out and whether the list flickers.
describe('the settled search text', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it.each([
    // [steps of [text, ms waited after it]], the values seen after each step
    ['a word typed in one go is searched once, after the pause', [['Г', 50], ['Гр', 50], ['Гру', SEARCH_PAUSE_MS]], ['', '', 'Гру']],
    ['each text typed after a pause is searched', [['Г', SEARCH_PAUSE_MS], ['Гр', SEARCH_PAUSE_MS]], ['Г', 'Гр']],
    ['an emptied field is empty at once, and stays so', [['Маша', SEARCH_PAUSE_MS], ['', 0], ['', SEARCH_PAUSE_MS]], ['Маша', '', '']],
    ['a text typed again right after emptying waits for its pause', [['Маша', SEARCH_PAUSE_MS], ['', 0], ['Ма', 50]], ['Маша', '', '']],
  ] as const)('%s', (_name, steps, seen) => {
    const view = renderHook(({ text }) => useSettledSearch(text), { initialProps: { text: '' } });
    const got: string[] = [];
    for (const [text, wait] of steps) {
      view.rerender({ text });
      act(() => vi.advanceTimersByTime(wait));
      got.push(view.result.current);
    }
    expect(got).toEqual(seen);
  });
});
