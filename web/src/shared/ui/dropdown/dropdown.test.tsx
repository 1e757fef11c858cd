import { act, fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import Dropdown from '.';
import ContextMenu from '../context-menu';
import { placePopup } from './placement';

const viewport = { width: 1000, height: 800 };
const size = { width: 200, height: 300 };

describe('popup placement', () => {
  it.each([
    ['at the anchor', { x: 100, y: 100 }, {}, { top: 100, left: 100 }],
    ['near the bottom-right corner: 12 px inside both edges', { x: 950, y: 780 }, {}, { top: 800 - 300 - 12, left: 1000 - 200 - 12 }],
    ['exactly fitting stays', { x: 800, y: 500 }, {}, { top: 500, left: 800 }],
    ['reverseX opens to the left of the anchor', { x: 500, y: 100 }, { reverseX: true }, { top: 100, left: 300 }],
    ['reverseX near the left edge starts 12 px in', { x: 50, y: 100 }, { reverseX: true }, { top: 100, left: 12 }],
    ['reverseY hangs above the anchor', { x: 100, y: 500 }, { reverseY: true }, { top: 200, left: 100 }],
    ['reverseY near the top sits 12 px from it', { x: 100, y: 100 }, { reverseY: true }, { top: 12, left: 100 }],
  ])('%s', (_, anchor, flags, expected) => {
    expect(placePopup({ anchor, size, viewport, ...flags })).toEqual(expected);
  });

  it('uses the anchor as the top-left corner until measured', () => {
    expect(placePopup({ anchor: { x: 990, y: 790 }, size: null, viewport })).toEqual({ top: 790, left: 990 });
  });
});

describe('Dropdown', () => {
  it('reports its visibility at mount and on change, and calls clickAway on resize even while hidden', () => {
    const openClose = vi.fn();
    const clickAway = vi.fn();
    const { rerender } = render(<Dropdown visible={false} content={<p>меню</p>} openCloseTrigger={openClose} clickAway={clickAway} />);
    expect(openClose.mock.calls).toEqual([[false]]);
    rerender(<Dropdown visible content={<p>меню</p>} openCloseTrigger={openClose} clickAway={clickAway} />);
    expect(openClose.mock.calls).toEqual([[false], [true]]);
    act(() => void window.dispatchEvent(new Event('resize')));
    expect(clickAway).toHaveBeenCalledTimes(1);
  });

  it('calls clickAway for a press outside, not inside, and keeps clicks inside from bubbling', () => {
    const clickAway = vi.fn();
    const onClick = vi.fn();
    const outer = vi.fn();
    render(
      <div onClick={outer}>
        <Dropdown visible content={<p>внутри</p>} clickAway={clickAway} onClick={onClick} />
      </div>,
    );
    fireEvent.mouseDown(screen.getByText('внутри'));
    expect(clickAway).not.toHaveBeenCalled();
    fireEvent.click(screen.getByText('внутри'));
    expect(onClick).toHaveBeenCalledTimes(1);
    expect(outer).not.toHaveBeenCalled();
    fireEvent.mouseDown(document.body);
    expect(clickAway).toHaveBeenCalledTimes(1);
  });

  it('opens where the pointer raised its trigger, and a "mouseup" popup does not follow clicks inside it', () => {
    const { rerender } = render(<Dropdown visible={false} trigger="mouseup" content={<p>пункт</p>} />);
    act(() => void fireEvent.mouseUp(window, { clientX: 40, clientY: 60 }));
    rerender(<Dropdown visible trigger="mouseup" content={<p>пункт</p>} />);
    const popup = screen.getByText('пункт').parentElement!;
    expect([popup.style.left, popup.style.top]).toEqual(['40px', '60px']);
    act(() => void fireEvent.mouseUp(window, { clientX: 300, clientY: 300 }));
    expect([popup.style.left, popup.style.top]).toEqual(['40px', '60px']);
  });

  it('stays closed while disabled', () => {
    render(<Dropdown visible disabled destroyed content={<p>скрыто</p>} />);
    expect(screen.queryByText('скрыто')).toBeNull();
  });
});

describe('ContextMenu', () => {
  it('leaves out hidden rows, runs a row callback without closing, colours red rows', () => {
    const reply = vi.fn();
    render(
      <ContextMenu
        visible
        items={[
          { id: 1, title: 'Ответить', callback: reply },
          { id: 2, title: 'Скрытый', callback: vi.fn(), hidden: true },
          { id: 3, title: 'Удалить', callback: vi.fn(), isRed: true },
        ]}
      />,
    );
    expect(screen.getAllByRole('menuitem').map((r) => r.textContent)).toEqual(['Ответить', 'Удалить']);
    fireEvent.click(screen.getByText('Ответить'));
    expect(reply).toHaveBeenCalledTimes(1);
    expect(screen.getByRole('menu')).toBeInTheDocument();
    expect(screen.getByText('Удалить').className).toMatch(/red/);
  });
});
