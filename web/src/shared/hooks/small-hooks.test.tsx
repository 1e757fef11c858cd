import { act, renderHook } from '@testing-library/react';
import { useYup } from './use-yup';
import { useThrottle } from './use-throttle';
import { useReverseTimer } from './use-reverse-timer';
import { useTimer } from './use-timer';

const firstError = async (schema: { validate: (v: unknown) => Promise<unknown> }, value: unknown) => {
  try {
    await schema.validate(value);
    return null;
  } catch (e) {
    return (e as Error).message;
  }
};

describe('validators', () => {
  const yup = useYup();
  it.each([
    ['required', yup.required(), '', 'Поле обязательно для заполнения'],
    ['required, own text', yup.required('Введите имя'), '', 'Введите имя'],
    ['required ok', yup.required(), 'x', null],
    ['nickname empty', yup.checkNickname(), '', 'Поле обязательно для заполнения'],
    ['nickname with hyphen', yup.checkNickname(), 'ab-c', 'Неверный формат'],
    ['nickname short', yup.checkNickname(), 'abcd', 'Слишком короткий nickname'],
    ['nickname long', yup.checkNickname(), 'a'.repeat(21), 'Слишком длинный nickname'],
    ['nickname ok', yup.checkNickname(), 'Ab_12', null],
    ['nickname cyrillic', yup.checkNickname(), 'иванов', 'Неверный формат'],
    ['name ok', yup.checkName(), 'Анна-Мария\\Ёж', null],
    ['name empty', yup.checkName(), '', null],
    ['name digits', yup.checkName(), 'Anna1', 'Неверный формат'],
    ['name blank', yup.checkName(), 'Anna Maria', 'Неверный формат'],
    ['email empty', yup.checkEmail(), '', null],
    ['email ok', yup.checkEmail(), 'a.b+c@mail.example.ru', null],
    ['email long tld', yup.checkEmail(), 'a@b.museum', null],
    ['email unknown tld', yup.checkEmail(), 'a@b.xyz', 'Неверный формат'],
    ['email no at', yup.checkEmail(), 'ab.ru', 'Неверный формат'],
    ['email trailing text', yup.checkEmail(), 'a@b.ru x', 'Неверный формат'],
    ['phone empty', yup.checkPhone(), '', 'Поле обязательно для заполнения'],
    ['phone empty, own text', yup.checkPhone('Введите номер'), '', 'Введите номер'],
    ['phone short', yup.checkPhone(), '+7 999 123', 'Неверный формат номера'],
    ['phone laid out', yup.checkPhone(), '+7 (999) 123-45-67', 'Неверный формат номера'],
    ['phone plain', yup.checkPhone(), '+79991234567', null],
    ['phone dotted', yup.checkPhone(), '(999).123.4567', null],
    ['phone mixed separators', yup.checkPhone(), '999-123.4567', 'Неверный формат номера'],
    ['number', yup.checkNumber(), '12', null],
  ])('%s', async (_, schema, value, message) => {
    expect(await firstError(schema, value)).toBe(message);
  });
});

describe('useThrottle', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('runs on the leading edge and ignores calls within the delay', () => {
    const fn = vi.fn((x: number) => x * 2);
    const [call, cancel] = useThrottle(fn, 1000);
    expect(call(1)).toBe(2);
    vi.advanceTimersByTime(999);
    expect(call(2)).toBeUndefined();
    vi.advanceTimersByTime(1);
    expect(call(3)).toBe(6);
    cancel();
    vi.advanceTimersByTime(5000);
    expect(call(4)).toBeUndefined();
    expect(fn).toHaveBeenCalledTimes(2);
  });
});

describe('timers', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('a countdown ends one second after showing zero; start while running changes nothing', () => {
    const { result } = renderHook(() => useReverseTimer({ seconds: 60 }));
    act(() => result.current.start());
    act(() => vi.advanceTimersByTime(30_000));
    act(() => result.current.start());
    expect(result.current.time).toEqual([0, 0, 30]);
    act(() => vi.advanceTimersByTime(30_000));
    expect(result.current.time).toEqual([0, 0, 0]);
    expect(result.current.isRunning).toBe(true);
    act(() => vi.advanceTimersByTime(1000));
    expect(result.current.isRunning).toBe(false);
  });

  it('steps across minutes and hours, and reset goes back while running', () => {
    const { result } = renderHook(() => useReverseTimer({ hours: 1 }));
    act(() => result.current.start());
    act(() => vi.advanceTimersByTime(1000));
    expect(result.current.time).toEqual([0, 59, 59]);
    act(() => vi.advanceTimersByTime(60_000));
    expect(result.current.time).toEqual([0, 58, 59]);
    act(() => result.current.reset());
    expect(result.current.time).toEqual([1, 0, 0]);
  });

  it('useTimer counts by its step while active', () => {
    const { result } = renderHook(() => useTimer(30));
    act(() => vi.advanceTimersByTime(90_000));
    expect(result.current).toBe(90);
    const idle = renderHook(() => useTimer(30, false));
    act(() => vi.advanceTimersByTime(90_000));
    expect(idle.result.current).toBe(0);
  });
});
