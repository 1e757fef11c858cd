import { describe, expect, it } from 'vitest';
import { correctionOf, offsetOf } from './anchor';
import { keyScroll } from './index';

describe('the list keeps an element in its place', () => {
  const view = { top: 100, bottom: 600 };
  it.each([
    ['bottom', { top: 500, bottom: 560 }, -40],
    ['bottom', { top: 600, bottom: 640 }, 40],
    ['middle', { top: 330, bottom: 370 }, 0],
    ['middle', { top: 100, bottom: 140 }, -230],
  ] as const)('measures its %s edge against the view', (edge, el, off) => {
    expect(offsetOf(el, view, edge)).toBe(off);
  });
  it.each([
    [-431, -34, -397],
    [10, 0, 10],
    [0.6, 0, 0],
    [-34.5, -34, 0],
  ])('an element %s px off that should stand %s px off scrolls by %s', (now, wanted, by) => {
    expect(correctionOf(now, wanted)).toBe(by);
  });
});

describe('keys that scroll the list', () => {
  it.each([
    ['PageUp', false, -460],
    ['PageDown', false, 460],
    [' ', false, 460],
    [' ', true, -460],
    ['ArrowUp', false, -40],
    ['ArrowDown', false, 40],
    ['Home', false, 'start'],
    ['End', false, 'end'],
    ['Enter', false, null],
    ['a', false, null],
  ] as const)('%s (shift %s) in a view of 500 px', (key, shift, move) => {
    expect(keyScroll(key, shift, 500)).toBe(move);
  });
  it('a page is never less than a line in a tiny view', () => {
    expect(keyScroll('PageDown', false, 30)).toBe(40);
  });
});
