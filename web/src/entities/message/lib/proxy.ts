import type { Moment } from 'moment';
import { recordProxyKind, type KindState } from '@/shared/lib/record-proxy';
import { employeeProxy } from '@/entities/company';
import { userProxy, type User } from '@/entities/user';
import { viewerAccess } from '@/entities/viewer';
import { dateConverter, momentLocalZone, requireMoment } from '@/shared/lib/helpers';
import type { Message, MessageProxy, MessageProxyDerived, MessageProxyInput } from '../model/types';

const ACTIONS: Record<string, string> = {
  images: 'Отправил фото',
  audios: 'Отправил аудио',
  videos: 'Отправил видео',
  voices: 'Отправил голосовое',
  documents: 'Отправил файл',
};

const authorId = (m: Message | null | undefined): number | undefined => (m?.author as User | undefined)?.id;

const ZONED_ISO = /^\d{4}-\d\d-\d\dT[^ ]*(Z|[+-]\d\d:?\d\d)$/;

/** The day number of a time with its zone written out, in the zone the dates are shown in; else null. */
function dayNumber(at: unknown, offsetMinutes: number): number | null {
  if (typeof at !== 'string' || !ZONED_ISO.test(at)) return null;
  const ms = Date.parse(at);
  return Number.isFinite(ms) ? Math.floor((ms + offsetMinutes * 60000) / 86400000) : null;
}

const MONTHS = ['января', 'февраля', 'марта', 'апреля', 'мая', 'июня', 'июля', 'августа', 'сентября', 'октября', 'ноября', 'декабря'];
const DAY_MS = 86400000;

/**
 * The day line of a time with its zone written out, worked out as moment would: "Сегодня" or "Вчера"
 * within a day, else "D MMMM" and, before this year, "D MMMM YYYY г."; null where moment must decide.
 */
function quickDayLine(at: unknown, offsetMinutes: number): string | null {
  if (typeof at !== 'string' || !ZONED_ISO.test(at)) return null;
  const ms = Date.parse(at);
  if (!Number.isFinite(ms)) return null;
  const now = Date.now();
  const seconds = Math.trunc((now - ms) / 1000);
  const shift = offsetMinutes * 60000;
  if (seconds > 86400) {
    const day = new Date(ms + shift);
    const words = `${day.getUTCDate()} ${MONTHS[day.getUTCMonth()]}`;
    return ms < new Date(new Date(now).getFullYear(), 0, 1).getTime() ? `${words} ${day.getUTCFullYear()} г.` : words;
  }
  if (seconds < 0) return null;
  const behind = Math.floor((now + shift) / DAY_MS) - Math.floor((ms + shift) / DAY_MS);
  return behind === 0 ? 'Сегодня' : behind === 1 ? 'Вчера' : null;
}

function firstOfDay(message: Message, prev: Message | null | undefined): string {
  // most rows share their neighbour's day, and most times come with their zone: tell both without moment
  const offset = -new Date().getTimezoneOffset();
  const own = dayNumber(message.created_at, offset);
  const before = prev ? dayNumber(prev.created_at, offset) : null;
  if (own !== null && (!prev || before !== null)) {
    if (before !== null && before >= own) return '';
    return quickDayLine(message.created_at, offset) ?? momentDayLine(momentLocalZone(message.created_at));
  }
  const day = momentLocalZone(message.created_at);
  if (prev && !momentLocalZone(prev.created_at).startOf('day').isBefore(day.clone().startOf('day'))) return '';
  return momentDayLine(day);
}

function momentDayLine(day: Moment): string {
  const now = requireMoment()();
  if (now.diff(day, 'seconds') > 86400) {
    const words = day.format('LL').split(' ');
    const olderThanThisYear = day.isBefore(now.clone().startOf('year'));
    return words.slice(0, olderThanThisYear ? 4 : 2).join(' ');
  }
  return day.calendar().split(',')[0];
}

/** Derived fields that depend on the record and its neighbours alone: computed once per proxy. */
const ONCE = new Set<keyof MessageProxyDerived>([
  'isMy',
  'firstMessageInBlock',
  'lastMessageInBlock',
  'replyProxy',
  'proxy_forwarded_from_message',
  'action',
  'authorName',
  'authorAvatar',
  'date',
  'isFirstUnread',
  'authorProxy',
  'authorEmployeeProxy',
]);

/** A day line names "today" or "yesterday" relative to now: it is kept for the minute it was worked out in. */
const minuteNow = () => Math.floor(Date.now() / 60000);

type Extra = {
  prev: Message | null | undefined;
  next: Message | null | undefined;
  /** the viewer when the proxy was made */
  viewerId: number | null | undefined;
  /** the day line with what it was worked out from: the record's fields it reads are part of the key, a write may change them */
  day: { minute: number; at: unknown; before: unknown; value: string } | null;
};
type State = KindState<Message, Extra>;

const authorOf = (m: Message) => m.author as User | undefined;
const isViewer = ({ record, extra }: State) => extra.viewerId != null && authorId(record) === extra.viewerId;
const isFirstUnread = ({ record, extra }: State) => !!extra.prev && !!extra.prev.is_read && !record.is_read;

function dayLine({ record, extra }: State): string {
  const minute = minuteNow();
  const at = record.created_at;
  const before = extra.prev?.created_at;
  const day = extra.day;
  if (day && day.at === at && day.before === before && (day.value === '' || day.minute === minute)) return day.value;
  const value = firstOfDay(record, extra.prev);
  extra.day = { minute, at, before, value };
  return value;
}

// one handler for every message proxy: thousands are kept while a long chat is open
const messageKind = recordProxyKind<Message, Extra, MessageProxyDerived>(
  {
    isMy: (s) => (s.record.isMock ? true : isViewer(s) && s.record.type !== 'system'),
    firstMessageInBlock: ({ record, extra: { prev } }) => !prev || prev.type === 'system' || authorId(prev) !== authorId(record),
    lastMessageInBlock: ({ record, extra: { next } }) => {
      if (!next) return true;
      if (record.isMock) return false;
      return authorId(next) !== authorId(record);
    },
    replyProxy: ({ record }) => (record.reply_to_message ? messageProxy({ message: record.reply_to_message }) : null),
    proxy_forwarded_from_message: ({ record }) =>
      record.forwarded_from_message ? messageProxy({ message: record.forwarded_from_message }) : null,
    action: ({ record }) => ACTIONS[record.type] ?? record.text,
    authorName: (s, self) => {
      if (isViewer(s)) return 'Вы';
      const employee = self.authorEmployeeProxy;
      return employee?.full_name.trim() || self.authorProxy?.full_name || 'Неизвестный';
    },
    authorAvatar: ({ record }, self) => (record.author_employee ? self.authorEmployeeProxy?.avatar : authorOf(record)?.avatar) || '',
    date: ({ record }) => dateConverter(record.created_at, true),
    isFirstUnread,
    firstOfDay: dayLine,
    systemMessages: (s) => {
      const lines: string[] = [];
      const line = dayLine(s);
      if (line) lines.push(line);
      if (s.record.type === 'system') lines.push(s.record.text);
      if (isFirstUnread(s)) lines.push('Непрочитанные');
      return lines;
    },
    authorProxy: ({ record }) => {
      const who = authorOf(record);
      return who && who.id !== undefined ? userProxy(who) : null;
    },
    authorEmployeeProxy: ({ record }) => (record.author_employee ? employeeProxy(record.author_employee) : null),
  },
  { writable: true, cached: ONCE },
);

export function messageProxy(input: MessageProxyInput | null | undefined): MessageProxy | null {
  const message = input?.message;
  if (!message) return null;
  return messageKind(message, { prev: input.prevMessage, next: input.nextMessage, viewerId: viewerAccess.getViewerId(), day: null });
}
