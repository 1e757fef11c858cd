import { act, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { useHeightMediaQuery, useTheme, useWidthMediaQuery } from '.';
import { resetThemeState } from './use-theme';

const attr = () => document.documentElement.getAttribute('data-theme');

function ThemeProbe({ id }: { id: string }) {
  const theme = useTheme();
  return (
    <button data-testid={id} onClick={() => theme.set(theme.value === 'light' ? 'dark' : 'light')}>
      {theme.value}
    </button>
  );
}

describe('useTheme', () => {
  beforeEach(() => {
    localStorage.clear();
    document.documentElement.removeAttribute('data-theme');
    resetThemeState();
  });

  it.each([
    ['nothing stored', null, 'light'],
    ['dark stored', 'dark', 'dark'],
    ['light stored', 'light', 'light'],
    ['garbage stored', 'blue', 'light'],
  ])('applies the theme at mount with %s', (_, stored, expected) => {
    if (stored) localStorage.setItem('theme', stored);
    render(<ThemeProbe id="a" />);
    // applied before the first paint, not on some later tick
    expect(attr()).toBe(expected);
    expect(screen.getByTestId('a').textContent).toBe(expected);
    expect(localStorage.getItem('theme')).toBe(expected);
  });

  it('switches the attribute and the stored key, and every reader follows', () => {
    render(
      <>
        <ThemeProbe id="a" />
        <ThemeProbe id="b" />
      </>,
    );
    act(() => screen.getByTestId('a').click());
    expect(attr()).toBe('dark');
    expect(localStorage.getItem('theme')).toBe('dark');
    expect(screen.getByTestId('b').textContent).toBe('dark');
    act(() => screen.getByTestId('b').click());
    expect(attr()).toBe('light');
    expect(screen.getByTestId('a').textContent).toBe('light');
  });
});

function QueryProbe() {
  const w = useWidthMediaQuery();
  const h = useHeightMediaQuery();
  return (
    <div data-testid="q">
      {[w.getCurrent() ?? 'none', w.to('sm'), w.from('md'), w.fromTo('md', 'lg'), w.only('md'), h.getCurrent() ?? 'none', h.to('sm')].join(' ')}
    </div>
  );
}

describe('media queries', () => {
  const resize = (width: number, height: number) =>
    act(() => {
      Object.assign(window, { innerWidth: width, innerHeight: height });
      window.dispatchEvent(new Event('resize'));
    });
  afterEach(() => resize(1024, 768));

  it.each([
    [679, 470, 'none true false false false none true'],
    [680, 680, 'sm true false false false sm true'],
    [800, 681, 'md false true true true sm false'],
    [1024, 1400, 'lg false true true false xl false'],
    [1025, 700, 'lg false true false false sm false'],
    [1500, 300, 'xl false true false false none true'],
  ])('at %i by %i', (width, height, expected) => {
    render(<QueryProbe />);
    resize(width, height);
    expect(screen.getByTestId('q').textContent).toBe(expected);
  });
});
