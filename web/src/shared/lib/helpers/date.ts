import type { Moment, MomentInput } from 'moment';
import { loadOnce } from './load-once';

type MomentLibrary = typeof import('moment');

export type Timestamp = string | number | Date | Moment | null | undefined;

// The date library with its Russian words is not needed to draw the cached chat list (its dates are
// read below without it): it comes as a script of its own, fetched at start.
let library: MomentLibrary | null = null;

/** Fetches the date library and switches it to Russian; the first call starts it. */
export const loadMoment: () => Promise<MomentLibrary> = loadOnce(async () => {
  const { default: moment } = await import('moment');
  // the locale registers itself on the library it imports, which is this one
  await import('moment/locale/ru');
  moment.locale('ru');
  library = moment;
  return moment;
});

/**
 * The date library. A screen drawn before it has arrived waits for it (the render suspends until
 * it is there); by the time anyone acts on a screen it has long been fetched.
 */
export function requireMoment(): MomentLibrary {
  if (library) return library;
  throw loadMoment();
}

/** Server time read as UTC and shown at the machine's present UTC offset. */
export function momentLocalZone(timestamp?: Timestamp): Moment {
  const moment = requireMoment();
  const offset = moment().utcOffset();
  const m = timestamp == null ? moment.utc() : moment.utc(timestamp as MomentInput);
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

type ServerTime = { ms: number; minuteOfDay: number; zone: number };

/** A server time in one of its usual forms: the moment it names and its time of day in UTC; null for other forms. */
function parseServerTime(timestamp: Timestamp): ServerTime | null {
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
  let second = 0;
  let millis = 0;
  if (s[at] === ':') {
    // a second out of range would roll the minute over: moment decides those
    second = twoDigits(s, at + 1);
    if (second < 0 || second > 59) return null;
    at += 3;
    if (s[at] === '.') {
      const from = ++at;
      while (digit(s, at) >= 0) at++;
      if (at === from) return null;
      millis = Math.floor(Number(`0.${s.slice(from, at)}`) * 1000);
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
  const ms = Date.UTC(hi * 100 + lo, month - 1, day, hour, minute, second, millis) - zone * 60000;
  return { ms, minuteOfDay: hour * 60 + minute, zone };
}

/** 'H:mm' of a server time at the machine's present UTC offset, as `momentLocalZone` reads it; null for other forms. */
function serverTimeOfDay(time: ServerTime): string {
  const shown = (time.minuteOfDay - new Date().getTimezoneOffset() - time.zone) % 1440;
  return timeOfDay(shown < 0 ? shown + 1440 : shown);
}

// the Russian words of the date library's "dd" and of "D MMMM"
const WEEKDAYS_MIN = ['вс', 'пн', 'вт', 'ср', 'чт', 'пт', 'сб'];
const MONTHS = ['января', 'февраля', 'марта', 'апреля', 'мая', 'июня', 'июля', 'августа', 'сентября', 'октября', 'ноября', 'декабря'];
const two = (n: number) => String(n).padStart(2, '0');

/** A chat card's date of a server time, worked out as the library would, without it. */
function quickDate(time: ServerTime): string {
  const shift = -new Date().getTimezoneOffset() * 60000;
  const now = Date.now();
  const date = new Date(time.ms + shift);
  const today = new Date(now + shift);
  if (date.getUTCFullYear() === today.getUTCFullYear() && date.getUTCMonth() === today.getUTCMonth() && date.getUTCDate() === today.getUTCDate()) {
    return serverTimeOfDay(time);
  }
  const diff = Math.trunc((now - time.ms) / 1000);
  if (diff < WEEK) return WEEKDAYS_MIN[date.getUTCDay()];
  if (diff < YEAR) return `${date.getUTCDate()} ${MONTHS[date.getUTCMonth()]}`;
  return `${two(date.getUTCDate())}.${two(date.getUTCMonth() + 1)}.${String(date.getUTCFullYear()).padStart(4, '0')}`;
}

export function dateConverter(timestamp: Timestamp, onlyTime = false): string {
  const time = parseServerTime(timestamp);
  if (time) return onlyTime ? serverTimeOfDay(time) : quickDate(time);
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
