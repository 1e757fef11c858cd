import { fireEvent, render, screen, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { Button, Collapse, Icons, Steps, TabBar, Title } from '.';
import { tabScrollLeft } from './tab-bar';
import { hiddenEmojis } from './emoji/hidden';
import { configureEmoji, emojiPictureUrl, emojiSettings, isPictureEmoji } from './emoji/settings';

describe('Steps', () => {
  it.each([
    [3, 2, 2],
    [1, 1, 0],
    [4, 1, 3],
  ])('%i steps draw %#: the active one filled and n-1 lines', (count, active, lines) => {
    render(<Steps stepsCount={count} activeStep={active} />);
    expect(screen.queryAllByTestId('step-line')).toHaveLength(lines);
    expect(screen.getByText(String(active))).toHaveAttribute('aria-current', 'step');
  });
});

describe('Button.Circle', () => {
  it.each([
    ['by default', {}, '44px', 'circle-primary', false],
    ['with a radius', { radius: 60, variant: 'inherit' as const }, '60px', 'circle-inherit', false],
    ['while loading', { loading: true, variant: 'secondary' as const }, '44px', 'circle-secondary', true],
  ])('%s', (_n, props, side, variantClass, busy) => {
    render(<Button.Circle aria-label="Позвонить" {...props} />);
    const button = screen.getByRole('button', { name: 'Позвонить' });
    expect([button.style.width, button.style.height]).toEqual([side, side]);
    expect(button.className).toContain(variantClass);
    expect(button.hasAttribute('aria-busy')).toBe(busy);
    // the glare sweeps over a loading button only
    expect(button.querySelector('[aria-hidden="true"] > span') !== null).toBe(busy);
  });
});

describe('TabBar', () => {
  const tabs = [
    { id: 1, title: 'Все', callback: vi.fn() },
    { id: 2, title: 'Личные', callback: vi.fn(), hidden: true },
    { id: 3, title: 'Tolvek', callback: vi.fn() },
  ];

  it('leaves out hidden tabs and runs the tab callback before clickTab', () => {
    const order: string[] = [];
    tabs[2].callback.mockImplementation(() => order.push('callback'));
    render(<TabBar items={tabs} activeItemId={1} clickTab={(t) => order.push(`clickTab ${t.id}`)} />);
    expect(screen.getAllByRole('tab').map((t) => t.textContent)).toEqual(['Все', 'Tolvek']);
    expect(screen.getByRole('tab', { name: 'Все' })).toHaveAttribute('aria-selected', 'true');
    fireEvent.click(screen.getByText('Tolvek'));
    expect(order).toEqual(['callback', 'clickTab 3']);
  });

  it.each([
    [{ offsetLeft: 300, offsetWidth: 80 }, false, 4, 220],
    [{ offsetLeft: 300, offsetWidth: 80 }, true, 4, 256],
  ])('scrolls to keep the active pill in view: %j last=%s', (pill, last, count, left) => {
    expect(tabScrollLeft(pill, last, count)).toBe(left);
  });

  it('WithLine keeps its own active tab, starting from activeItemId or the first', () => {
    const { unmount } = render(<TabBar.WithLine items={tabs} activeItemId={3} />);
    expect(screen.getByRole('tab', { name: 'Tolvek' })).toHaveAttribute('aria-selected', 'true');
    fireEvent.click(screen.getByRole('tab', { name: 'Все' }));
    expect(screen.getByRole('tab', { name: 'Все' })).toHaveAttribute('aria-selected', 'true');
    expect(tabs[0].callback).toHaveBeenCalled();
    unmount();
    render(<TabBar.WithLine items={tabs} activeItemId={99} />);
    expect(screen.getByRole('tab', { name: 'Все' })).toHaveAttribute('aria-selected', 'true');
  });
});

describe('Collapse', () => {
  it('reports its state at mount and on every toggle, follows isOpen, and ignores clicks inside the children', () => {
    const openClose = vi.fn();
    const { rerender } = render(
      <Collapse title="Отдел" openClose={openClose}>
        <button>внутри</button>
      </Collapse>,
    );
    expect(openClose.mock.calls).toEqual([[false]]);
    fireEvent.click(screen.getByText('Отдел'));
    expect(openClose.mock.calls).toEqual([[false], [true]]);
    fireEvent.click(screen.getByText('внутри'));
    expect(openClose.mock.calls).toEqual([[false], [true]]);
    const header = screen.getByRole('button', { name: /Отдел/ });
    for (const isOpen of [true, false]) {
      rerender(
        <Collapse title="Отдел" openClose={openClose} isOpen={isOpen}>
          <button>внутри</button>
        </Collapse>,
      );
      expect(header).toHaveAttribute('aria-expanded', String(isOpen));
    }
    expect(openClose.mock.calls).toEqual([[false], [true], [false]]);
  });
});

describe('Title', () => {
  it.each([
    [{}, /title/],
    [{ primary: false }, /secondary/],
    [{ color: 'red' as const }, /red/],
    [{ active: true, color: 'red' as const }, /active/],
  ])('%j colours the line', (props, cls) => {
    render(<Title {...props}>текст</Title>);
    expect(screen.getByText('текст').className).toMatch(cls);
  });

  it('draws only emoji outside the basic plane as pictures, keeping the character in place', () => {
    const style = emojiSettings.style;
    configureEmoji({ style: 'apple', pictureBaseUrl: '/emoji/' });
    const { container } = render(<Title replaceEmoji>{'Привет 😀 ❤ 👩‍🎓'}</Title>);
    const pictures = [...container.querySelectorAll('img')].map((i) => i.getAttribute('src'));
    expect(pictures).toEqual(['/emoji/1f600.png', '/emoji/1f469.png', '/emoji/1f393.png']);
    expect(container.textContent).toBe('Привет 😀 ❤ 👩‍🎓');
    configureEmoji({ style });
  });

  it.each([
    ['😀', true],
    ['🇷', true],
    ['❤', false],
    ['𝐀', false],
  ])('%s is drawn as a picture: %s', (ch, yes) => {
    expect(isPictureEmoji(ch)).toBe(yes);
  });

  it('takes the picture from the first code point only', () => {
    expect(emojiPictureUrl('👍🏽', { style: 'apple', pictureBaseUrl: 'x/' })).toBe('x/1f44d.png');
  });

  // offline, every emoji of every new bubble would otherwise ask again and draw a broken picture
  it('after a picture fails, that emoji is drawn as its character at once and asks nothing; others still load', () => {
    const style = emojiSettings.style;
    configureEmoji({ style: 'apple', pictureBaseUrl: '/offline/' });
    const pictures = (c: HTMLElement) => [...c.querySelectorAll('img')].map((i) => i.getAttribute('src'));
    const first = render(<Title replaceEmoji>{'🎉 и 😀'}</Title>);
    expect(pictures(first.container)).toEqual(['/offline/1f389.png', '/offline/1f600.png']);
    fireEvent.load(first.container.querySelectorAll('img')[1]);
    fireEvent.error(first.container.querySelector('img')!);
    expect(pictures(first.container)).toEqual(['/offline/1f600.png']);
    expect(screen.getByRole('img', { name: '🎉' }).tagName).toBe('SPAN');

    const later = render(<Title replaceEmoji>{'ещё 🎉 😀'}</Title>);
    expect(pictures(later.container)).toEqual(['/offline/1f600.png']);
    expect(within(later.container).getByRole('img', { name: '🎉' }).tagName).toBe('SPAN');

    window.dispatchEvent(new Event('online'));
    const online = render(<Title replaceEmoji>{'🎉'}</Title>);
    expect(pictures(online.container)).toEqual(['/offline/1f389.png']);
    configureEmoji({ style });
  });
});

describe('emoji picker list', () => {
  it('hides joined sequences, presentation-selector forms, keycaps and the named singles', () => {
    const hidden = hiddenEmojis({ people: [{ u: '1f469-200d-1f393' }, { u: '1f600' }, { u: '263a-fe0f' }], travel: [{ u: '26fa' }] });
    expect(hidden).toEqual(expect.arrayContaining(['1f469-200d-1f393', '263a-fe0f', '26fa', '0023-fe0f-20e3', '0039-fe0f-20e3']));
    expect(hidden).not.toContain('1f600');
  });
});

describe('Icons', () => {
  it('draws a known name and nothing for an unknown one', () => {
    const { container, rerender } = render(<Icons variant="send" size={18} />);
    expect(container.querySelector('svg')).toHaveAttribute('width', '18');
    rerender(<Icons variant={'nope' as never} />);
    expect(container.innerHTML).toBe('');
  });
});
