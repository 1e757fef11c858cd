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

export function dateConverter(timestamp: Timestamp, onlyTime = false): string {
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
