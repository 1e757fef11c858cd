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

// The server's usual forms of a time, read without moment: a page of message bubbles asks as many
// times, and parsing each with moment was a good part of drawing the page.
const SERVER_TIME = /^(\d{4})-(\d\d)-(\d\d)[T ](\d\d):(\d\d)(?::(\d\d)(?:\.\d+)?)?(?:(Z)|([+-])(\d\d):?(\d\d))?$/;

/** 'H:mm' of a server time at the machine's present UTC offset, as `momentLocalZone` reads it; null for other forms. */
function serverTimeOfDay(timestamp: Timestamp): string | null {
  const m = typeof timestamp === 'string' ? SERVER_TIME.exec(timestamp) : null;
  if (!m) return null;
  const [, y, mo, d, h, mi, sec, , sign, zh, zm] = m;
  const zone = sign ? (sign === '-' ? -1 : 1) * (Number(zh) * 60 + Number(zm)) : 0;
  const at = new Date(Date.UTC(+y, +mo - 1, +d, +h, +mi, +(sec ?? 0)));
  // a day or time out of range rolls over here: moment decides those
  if (at.getUTCMonth() !== +mo - 1 || at.getUTCDate() !== +d || at.getUTCHours() !== +h || at.getUTCMinutes() !== +mi) return null;
  const shown = new Date(at.getTime() + (-new Date().getTimezoneOffset() - zone) * 60000);
  return `${shown.getUTCHours()}:${String(shown.getUTCMinutes()).padStart(2, '0')}`;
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
