import type { User } from '@/entities/user';
import type { File, Message, MessageType, TextSeries } from '../model/types';

let lastLocalId = 0;
const localIds = new Set<number>();

/** True for an id this page gave a placeholder; such an id is never sent to the backend. */
export const isLocalId = (id: unknown) => localIds.has(Number(id));

/** A placeholder kept from an earlier page keeps its local id: never sent to the backend either. */
export function adoptLocalId(id: number): void {
  localIds.add(Number(id));
  lastLocalId = Math.max(lastLocalId, Number(id));
}

/** The key a list row of this message keeps for its whole life. */
export const messageKey = (m: Pick<Message, 'id' | 'key'>): string => m.key ?? `id-${m.id}`;

/**
 * A local id for a placeholder: the current time in milliseconds, moved on by one when two
 * placeholders are made in the same millisecond, so that each request settles its own.
 */
export function nextLocalId(): number {
  lastLocalId = Math.max(Date.now(), lastLocalId + 1);
  localIds.add(lastLocalId);
  return lastLocalId;
}

export type MockMessageInput = {
  author?: User | null;
  text?: string;
  files?: File[] | null;
  type?: MessageType;
  reply?: Message | null;
  forward?: Message | null;
  chatId?: number;
  /** Kept when a failed text is sent again. */
  key?: string;
  series?: TextSeries;
};

export function mockMessage({ author, text, files, type, reply, forward, chatId, key, series }: MockMessageInput): Message {
  const id = nextLocalId();
  return {
    id,
    key: key ?? `local-${id}`,
    chat_id: chatId ?? 0,
    author: author ?? {},
    text: text ?? '',
    files: files ?? null,
    is_read: true,
    created_at: new Date().toISOString(),
    type: type ?? 'text',
    users_have_read: [],
    forwarded_from_message: forward ?? null,
    reactions: {},
    reply_to_message: reply ?? null,
    isMock: true,
    isMy: true,
    sending: true,
    ...(series ? { series } : {}),
  };
}
