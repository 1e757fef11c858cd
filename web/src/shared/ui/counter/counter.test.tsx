import { render } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import Counter, { counterText } from '.';

describe('Counter', () => {
  it.each([
    [0, 500, false, null],
    [0, 500, true, '0'],
    [1, 500, false, '1'],
    [500, 500, false, '500'],
    [501, 500, false, '500+'],
    [1000, 500, false, '500+'],
    [100, 99, false, '99+'],
  ])('%i with the maximum %i (zero visible: %s) shows %s', (count, max, zero, text) => {
    expect(counterText(count, max, zero)).toBe(text);
  });

  it('draws nothing for 0 and the capped number otherwise', () => {
    const { container, rerender } = render(<Counter>{0}</Counter>);
    expect(container.textContent).toBe('');
    rerender(<Counter>{1000}</Counter>);
    expect(container.textContent).toBe('500+');
    rerender(<Counter height={20}>{3}</Counter>);
    expect(container.querySelector('[data-testid="counter"]')).toHaveStyle({ fontSize: '12px', height: '20px' });
  });
});
