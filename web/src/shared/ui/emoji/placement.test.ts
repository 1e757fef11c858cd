import { describe, expect, it } from 'vitest';
import { placePicker } from './placement';

describe('where the emoji picker opens', () => {
  // the button as the composer holds it: at the window's bottom right, 24 px wide
  const at = (width: number, height: number, right = width - 80) => ({ top: height - 40, right, bottom: height - 16 });
  it.each([
    ['a large window: above the button, right edges together', 1440, 900, at(1440, 900), { top: 452, left: 1060, width: 300, height: 400 }],
    ['a small window: pushed in from the left edge, not cut', 450, 470, at(450, 470, 260), { top: 22, left: 8, width: 300, height: 400 }],
    ['narrower than the picker: as wide as the window allows', 280, 470, at(280, 470), { top: 22, left: 8, width: 264, height: 400 }],
    ['lower than the picker: as high as the window allows', 800, 300, at(800, 300), { top: 8, left: 420, width: 300, height: 284 }],
    ['a button at the top: below it', 800, 600, { top: 20, right: 400, bottom: 44 }, { top: 52, left: 100, width: 300, height: 400 }],
    ['a button near the right edge: pulled back inside', 800, 600, { top: 500, right: 900, bottom: 524 }, { top: 92, left: 492, width: 300, height: 400 }],
  ])('%s', (_what, width, height, button, place) => {
    expect(placePicker(button, { width, height })).toEqual(place);
  });

  it.each([
    [450, 470],
    [320, 240],
    [1920, 1080],
  ])('stays whole inside a %ix%i window wherever its button is', (width, height) => {
    for (let x = 0; x <= width; x += 37) {
      for (let y = 0; y <= height; y += 29) {
        const p = placePicker({ top: y, right: x, bottom: y + 24 }, { width, height });
        expect(p.left).toBeGreaterThanOrEqual(0);
        expect(p.top).toBeGreaterThanOrEqual(0);
        expect(p.left + p.width).toBeLessThanOrEqual(width);
        expect(p.top + p.height).toBeLessThanOrEqual(height);
      }
    }
  });
});
