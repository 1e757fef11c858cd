import { fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { describe, expect, it, vi } from 'vitest';
import Input from '.';

function Composer(props: { pressEnter?: (t: string) => void; pressEnterAndCtrl?: (t: string, c: number) => void; initial?: string }) {
  const [text, setText] = useState(props.initial ?? '');
  return <Input.Textarea value={text} textChange={setText} lineBreak placeholder="Сообщение" pressEnter={props.pressEnter} pressEnterAndCtrl={props.pressEnterAndCtrl} />;
}

describe('Input.Textarea', () => {
  it('sends on Enter without typing a line break, and breaks the line at the caret on Shift+Enter', () => {
    const pressEnter = vi.fn();
    const pressEnterAndCtrl = vi.fn();
    render(<Composer initial="абвг" pressEnter={pressEnter} pressEnterAndCtrl={pressEnterAndCtrl} />);
    const area = screen.getByLabelText('Сообщение') as HTMLTextAreaElement;
    fireEvent.keyDown(area, { key: 'Enter' });
    expect(pressEnter).toHaveBeenCalledWith('абвг');
    expect(area.value).toBe('абвг');
    area.setSelectionRange(2, 2);
    fireEvent.keyDown(area, { key: 'Enter', shiftKey: true });
    expect(pressEnterAndCtrl).toHaveBeenCalledWith('абвг', 2);
    expect(area.value).toBe('аб\nвг');
  });

  it('ignores Shift+Enter in an empty composer', () => {
    const pressEnterAndCtrl = vi.fn();
    render(<Composer pressEnterAndCtrl={pressEnterAndCtrl} />);
    const area = screen.getByLabelText('Сообщение') as HTMLTextAreaElement;
    fireEvent.keyDown(area, { key: 'Enter', shiftKey: true });
    expect(pressEnterAndCtrl).not.toHaveBeenCalled();
    expect(area.value).toBe('');
  });

  it('ignores the pointer without a change handler', () => {
    const { container } = render(<Input.Textarea value="только чтение" />);
    expect((container.firstElementChild as HTMLElement).className).toMatch(/readOnly/);
  });
});
