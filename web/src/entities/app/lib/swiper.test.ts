import { positionAfterRemoval, startPosition, stripArrows } from './swiper';

describe('viewer positions', () => {
  it.each([
    // start position, items, position shown
    [2, 5, 2],
    [7, 5, 4],
    [-1, 5, 0],
    [Number.NaN, 3, 0],
    [1, 0, 0],
  ])('a request starting at %s of %s items shows item %s', (start, count, shown) => {
    expect(startPosition(start, count)).toBe(shown);
  });

  it.each([
    [0, 3, 0],
    [2, 3, 1],
    [1, 2, 0],
    [0, 1, null],
  ])('removing item %s of %s leaves item %s active', (index, count, next) => {
    expect(positionAfterRemoval(index, count)).toBe(next);
  });

  it.each([
    // scrolled, strip width, content width: arrows
    [0, 300, 1000, { left: false, right: true }],
    [27, 300, 1000, { left: false, right: true }],
    [29, 300, 1000, { left: true, right: true }],
    [700, 300, 1000, { left: true, right: false }],
    [671, 300, 1000, { left: true, right: true }],
    [0, 300, 200, { left: false, right: false }],
  ])('a strip scrolled %s px (%s of %s wide) shows the arrows %o', (scrollLeft, clientWidth, scrollWidth, arrows) => {
    expect(stripArrows({ scrollLeft, clientWidth, scrollWidth }, 56)).toEqual(arrows);
  });
});
