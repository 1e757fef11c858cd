import { describe, expect, it } from 'vitest';
import { birthError, birthSeconds, storedBirthValue, todayValue } from './birth';

describe('the birth date of the profile editor', () => {
  const today = '2026-12-15';
  it.each([
    ['', ''],
    ['2026-12-15', ''],
    ['1900-01-01', ''],
    ['2026-12-16', 'Значение должно быть 15.12.2026 или раньше'],
    ['1899-12-31', 'Значение должно быть 01.01.1900 или позже'],
    ['0019-05-01', 'Значение должно быть 01.01.1900 или позже'],
  ])('%s gives "%s"', (value, message) => {
    expect(birthError(value, today)).toBe(message);
  });

  it.each([
    ['1990-05-17', Date.UTC(1990, 4, 17) / 1000],
    ['1900-01-01', -2208988800],
    ['', null],
  ])('%s is sent as %s seconds of midnight UTC', (value, seconds) => {
    expect(birthSeconds(value)).toBe(seconds);
  });

  it('reads the stored date without its time, and today in local time', () => {
    expect(storedBirthValue('1992-04-15 00:00:00')).toBe('1992-04-15');
    expect(storedBirthValue(null)).toBe('');
    expect(todayValue(new Date(2026, 0, 5, 23, 59))).toBe('2026-01-05');
  });
});
