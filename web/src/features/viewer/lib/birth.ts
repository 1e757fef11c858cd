const DATE = /^(\d{4})-(\d{2})-(\d{2})$/;

const pad = (n: number) => String(n).padStart(2, '0');

/** Today as the date input writes it, in local time. */
export function todayValue(now = new Date()): string {
  return `${now.getFullYear()}-${pad(now.getMonth() + 1)}-${pad(now.getDate())}`;
}

/** The date part of a stored birth ("YYYY-MM-DD", possibly followed by a blank and a time). */
export const storedBirthValue = (birth: string | null | undefined) => (birth ?? '').split(' ')[0];

/** The message a typed birth date earns; empty when it may be saved (or cleared). */
export function birthError(value: string, today = todayValue()): string {
  if (!value) return '';
  const m = DATE.exec(value);
  if (!m) return 'Неверный формат';
  if (Number(m[1]) < 1900) return 'Значение должно быть 01.01.1900 или позже';
  if (value > today) {
    const [y, mo, d] = today.split('-');
    return `Значение должно быть ${d}.${mo}.${y} или раньше`;
  }
  return '';
}

/** Seconds of 00:00 UTC of a "YYYY-MM-DD" date, or null for no date. */
export function birthSeconds(value: string): number | null {
  const m = DATE.exec(value);
  if (!m) return null;
  return Date.UTC(Number(m[1]), Number(m[2]) - 1, Number(m[3])) / 1000;
}
