import { act, fireEvent, render, renderHook, screen } from '@testing-library/react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { preloadFieldRules, yupSchemas } from '@/shared/hooks/use-yup';
import Input from '.';
import { acceptsPhone, acceptsText, type OnlyType } from './filters';
import { textareaEnter } from './textarea-keys';
import type { UseInputOptions } from './use-input';

describe('input filters', () => {
  it.each<[string, OnlyType | undefined, boolean]>([
    ['12345', 'number', true],
    ['', 'number', true],
    ['12a', 'number', false],
    ['1.5', 'number', false],
    ['Анна-Мария', 'letters', true],
    ['Jean-Luc', 'letters', true],
    ['Алёна', 'letters', true],
    ['ЁЖИК', 'letters', true],
    ['Семёнова-Ёлкина', 'letters', true],
    ['Анна Мария', 'letters', false],
    ['', 'letters', true],
    ['любой текст 123 !', undefined, true],
    ['ник\u3164', undefined, false],
  ])('%j with %s: %s', (text, only, ok) => {
    expect(acceptsText(text, only)).toBe(ok);
  });

  it.each([
    ['9161234567', true],
    ['', true],
    ['91612345678', false],
    ['916a', false],
    ['+79161234567', false],
  ])('phone %j: %s', (text, ok) => {
    expect(acceptsPhone(text)).toBe(ok);
  });
});

function Field(props: UseInputOptions & { onState?: (s: ReturnType<typeof Input.use>) => void }) {
  const { onState, ...options } = props;
  const state = Input.use(options);
  onState?.(state);
  return <Input {...state} title="Поле" />;
}

const type = (text: string) => fireEvent.change(screen.getByLabelText('Поле'), { target: { value: text } });

describe('Input.use', () => {
  // the rules' library comes on demand; here it is fetched before the clock is faked
  beforeAll(() => preloadFieldRules());
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('refuses a change the filter rejects and keeps the value', () => {
    render(<Field onlyType="letters" />);
    type('Анна');
    type('Анна1');
    expect(screen.getByLabelText('Поле')).toHaveValue('Анна');
  });

  it('calls back debounceDelay ms after the last change, never for the initial empty value, and also for emptying', () => {
    const callback = vi.fn();
    render(<Field callback={callback} debounceDelay={300} />);
    act(() => vi.advanceTimersByTime(1000));
    expect(callback).not.toHaveBeenCalled();
    type('а');
    act(() => vi.advanceTimersByTime(200));
    type('ан');
    act(() => vi.advanceTimersByTime(299));
    expect(callback).not.toHaveBeenCalled();
    act(() => vi.advanceTimersByTime(1));
    expect(callback.mock.calls).toEqual([['ан']]);
    type('');
    act(() => vi.advanceTimersByTime(300));
    expect(callback.mock.calls).toEqual([['ан'], ['']]);
  });

  it('validates in real time with the schema and clears the error on focus', async () => {
    render(<Field yupSchema={yupSchemas.checkNickname()} realtimeValidate />);
    type('abc');
    await act(async () => {
      await vi.runAllTimersAsync();
    });
    expect(screen.getByRole('alert')).toHaveTextContent('Слишком короткий nickname');
    expect(screen.getByLabelText('Поле')).toHaveAttribute('aria-invalid', 'true');
    type('abcde');
    await act(async () => {
      await vi.runAllTimersAsync();
    });
    expect(screen.getByLabelText('Поле')).not.toHaveAttribute('aria-invalid');
    type('ab-cd');
    await act(async () => {
      await vi.runAllTimersAsync();
    });
    expect(screen.getByRole('alert')).toHaveTextContent('Неверный формат');
    fireEvent.focus(screen.getByLabelText('Поле'));
    expect(screen.getByLabelText('Поле')).not.toHaveAttribute('aria-invalid');
  });

  it('asyncValidate resolves the first message with the value', async () => {
    const { result } = renderHook(() => Input.use({ yupSchema: yupSchemas.checkNickname(), initialValue: 'abc' }));
    let answer: { error: string; value: string } | undefined;
    await act(async () => {
      answer = await result.current.asyncValidate();
    });
    expect(answer).toEqual({ error: 'Слишком короткий nickname', value: 'abc' });
    expect(result.current.errorTitle).toBe('Слишком короткий nickname');
    act(() => result.current.clear());
    expect([result.current.value, result.current.error]).toEqual(['', false]);
  });

  it('takes a new non-empty initial value, and reload puts it back', () => {
    const { result, rerender } = renderHook((initialValue: string) => Input.use({ initialValue }), { initialProps: 'Анна' });
    rerender('');
    expect(result.current.value).toBe('Анна');
    rerender('Мария');
    expect(result.current.value).toBe('Мария');
    act(() => result.current.setValue('другое'));
    act(() => result.current.reload());
    expect(result.current.value).toBe('Мария');
  });

  it('reports the focus as true on focus, false on a press outside, and nothing when leaving by keyboard', () => {
    const focus = vi.fn();
    render(
      <>
        <Field onFocus={focus} />
        <button>снаружи</button>
      </>,
    );
    fireEvent.focus(screen.getByLabelText('Поле'));
    fireEvent.blur(screen.getByLabelText('Поле'));
    expect(focus.mock.calls).toEqual([[true]]);
    fireEvent.focus(screen.getByLabelText('Поле'));
    fireEvent.mouseDown(screen.getByText('снаружи'));
    expect(focus.mock.calls).toEqual([[true], [true], [false]]);
  });
});

describe('Input.Phone', () => {
  function Phone({ report }: { report: (phone: string) => void }) {
    const state = Input.use({ callbackPhone: report });
    return <Input.Phone {...state} />;
  }

  it('takes up to ten digits only and reports them behind +7, also at mount', () => {
    const report = vi.fn();
    render(<Phone report={report} />);
    const field = screen.getByLabelText('Номер телефона');
    expect(report.mock.calls).toEqual([['+7']]);
    fireEvent.change(field, { target: { value: '916a' } });
    expect(field).toHaveValue('');
    fireEvent.change(field, { target: { value: '9161234567' } });
    fireEvent.change(field, { target: { value: '91612345678' } });
    expect(field).toHaveValue('9161234567');
    expect(report).toHaveBeenLastCalledWith('+79161234567');
    expect(field).toHaveAttribute('placeholder', '(999) 000-00-00');
  });
});

describe('composer keys', () => {
  const lines = (n: number) => Array.from({ length: n }, () => 'x').join('\n');
  const base = { caret: 0, shift: false, ctrl: false, lineBreak: true, canChange: true, maxRows: 200 };

  it.each([
    ['plain Enter sends even an empty text', { text: '' }, { send: '' }],
    ['plain Enter sends the text', { text: 'привет' }, { send: 'привет' }],
    ['Shift+Enter in an empty composer does nothing', { text: '', shift: true }, {}],
    [
      'Shift+Enter reports the text and caret and breaks the line there',
      { text: 'абвг', caret: 2, shift: true },
      { sendWithCtrl: { text: 'абвг', caret: 2 }, insert: { text: 'аб\nвг', caret: 3 } },
    ],
    ['Ctrl+Enter without lineBreak only reports', { text: 'а', caret: 1, ctrl: true, lineBreak: false }, { sendWithCtrl: { text: 'а', caret: 1 } }],
    ['Ctrl+Enter without a change handler only reports', { text: 'а', caret: 1, ctrl: true, canChange: false }, { sendWithCtrl: { text: 'а', caret: 1 } }],
  ])('%s', (_, given, expected) => {
    expect(textareaEnter({ ...base, ...given })).toEqual(expected);
  });

  it.each([
    [200, true],
    [201, false],
  ])('with the default maximum a text of %i lines still breaks: %s', (n, breaks) => {
    const text = lines(n);
    expect(!!textareaEnter({ ...base, text, caret: text.length, shift: true }).insert).toBe(breaks);
  });
});

describe('multi-line Input', () => {
  function Area() {
    const state = Input.use({ initialValue: 'а\nб' });
    return <Input {...state} title="Текст" rows={3} />;
  }

  it('ignores plain Enter and breaks lines with Shift+Enter while fewer than rows', async () => {
    render(<Area />);
    const area = screen.getByLabelText('Текст') as HTMLTextAreaElement;
    area.setSelectionRange(3, 3);
    fireEvent.keyDown(area, { key: 'Enter' });
    expect(area.value).toBe('а\nб');
    fireEvent.keyDown(area, { key: 'Enter', shiftKey: true });
    expect(area.value).toBe('а\nб\n');
    area.setSelectionRange(4, 4);
    fireEvent.keyDown(area, { key: 'Enter', ctrlKey: true });
    expect(area.value).toBe('а\nб\n');
  });
});
