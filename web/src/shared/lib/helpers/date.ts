import moment from 'moment';
import 'moment/locale/ru';

export type Timestamp = string | number | Date | moment.Moment | null | undefined;

/** Server time read as UTC and shown at the machine's present UTC offset. */
export function momentLocalZone(timestamp?: Timestamp): moment.Moment {
  const offset = moment().utcOffset();
  const m = timestamp == null ? moment.utc() : moment.utc(timestamp as moment.MomentInput);
  return m.utcOffset(offset).locale('ru');
}

const WEEK = 604800;
const YEAR = 31536000;

// The server's usual forms of a time (YYYY-MM-DD, "T" or a space, HH:mm, then :ss, a fraction, and Z
// or +HH:mm / +HHmm, each optional), read by hand: a page of message bubbles asks as many times, and
// parsing each with moment, or even a regular expression's captures and two dates, was garbage per bubble.
const digit = (s: string, at: number) => {
  const c = s.charCodeAt(at) - 48;
  return c >= 0 && c <= 9 ? c : -1;
};
const twoDigits = (s: string, at: number) => {
  const a = digit(s, at);
  const b = digit(s, at + 1);
  return a < 0 || b < 0 ? -1 : a * 10 + b;
};
const DAYS = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31];
// a year below 100 counts from 1900, as the date it used to be read with did
const daysIn = (year: number, month: number) => {
  const y = year < 100 ? 1900 + year : year;
  return month === 2 && y % 4 === 0 && (y % 100 !== 0 || y % 400 === 0) ? 29 : DAYS[month - 1];
};
/** 'H:mm' of each minute of a day, made once. */
const timesOfDay: string[] = [];
const timeOfDay = (minute: number) => (timesOfDay[minute] ??= `${Math.floor(minute / 60)}:${String(minute % 60).padStart(2, '0')}`);

/** 'H:mm' of a server time at the machine's present UTC offset, as `momentLocalZone` reads it; null for other forms. */
function serverTimeOfDay(timestamp: Timestamp): string | null {
  if (typeof timestamp !== 'string') return null;
  const s = timestamp;
  if (s.length < 16 || s[4] !== '-' || s[7] !== '-' || (s[10] !== 'T' && s[10] !== ' ') || s[13] !== ':') return null;
  const hi = twoDigits(s, 0);
  const lo = twoDigits(s, 2);
  const month = twoDigits(s, 5);
  const day = twoDigits(s, 8);
  const hour = twoDigits(s, 11);
  const minute = twoDigits(s, 14);
  if (hi < 0 || lo < 0 || month < 1 || month > 12 || day < 1 || hour < 0 || hour > 23 || minute < 0 || minute > 59) return null;
  if (day > daysIn(hi * 100 + lo, month)) return null;
  let at = 16;
  if (s[at] === ':') {
    // a second out of range would roll the minute over: moment decides those
    const second = twoDigits(s, at + 1);
    if (second < 0 || second > 59) return null;
    at += 3;
    if (s[at] === '.') {
      const from = ++at;
      while (digit(s, at) >= 0) at++;
      if (at === from) return null;
    }
  }
  let zone = 0;
  if (s[at] === 'Z') at++;
  else if (s[at] === '+' || s[at] === '-') {
    const sign = s[at] === '-' ? -1 : 1;
    const zh = twoDigits(s, at + 1);
    at += 3;
    if (s[at] === ':') at++;
    const zm = twoDigits(s, at);
    if (zh < 0 || zm < 0) return null;
    at += 2;
    zone = sign * (zh * 60 + zm);
  }
  if (at !== s.length) return null;
  const shown = (hour * 60 + minute - new Date().getTimezoneOffset() - zone) % 1440;
  return timeOfDay(shown < 0 ? shown + 1440 : shown);
}

export function dateConverter(timestamp: Timestamp, onlyTime = false): string {
  if (onlyTime) {
    const time = serverTimeOfDay(timestamp);
    if (time !== null) return time;
  }
  const date = momentLocalZone(timestamp);
  if (!date.isValid()) return '';
  if (onlyTime) return date.format('H:mm');
  const now = momentLocalZone();
  if (date.isSame(now, 'day')) return date.format('H:mm');
  const diff = now.diff(date, 'seconds');
  if (diff < WEEK) return date.format('dd');
  if (diff < YEAR) return date.format('D MMMM');
  return date.format('DD.MM.YYYY');
}
