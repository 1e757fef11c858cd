import { chunkString, getEnding } from '@/shared/lib/helpers';
import type { ChatProxy } from '@/entities/chat';
import type { User } from '@/entities/user';
import type { MessageProxy } from '../model/types';

/** The longest text the backend takes in one message, in UTF-16 code units. */
export const TEXT_PIECE = 4096;

/**
 * A long text as the messages it is sent in, in order; a surrogate pair is never cut in two. A piece of
 * blanks only is no message (the backend refuses one), and a text of blanks only is none at all.
 */
export function textPieces(text: string): string[] {
  return chunkString(text, TEXT_PIECE).filter((piece) => piece.trim() !== '');
}

const SPACE = /\s/;
const NBSP = '\u00a0';

/** The word being typed before the cursor: from the last white space before it, trimmed. */
export function wordBeforeCursor(text: string, cursor: number): string {
  const at = Math.max(0, Math.min(cursor, text.length));
  let start = at;
  while (start > 0 && !SPACE.test(text[start - 1])) start--;
  return text.slice(start, at).trim();
}

/**
 * The members a partly typed "@name" may mean: only in group chats, matched by nickname,
 * never the viewer.
 */
export function mentionCandidates(
  chat: Pick<ChatProxy, 'is_group' | 'members' | 'employee_members' | 'is_personal'> | null | undefined,
  word: string,
  viewerNickname: string | null | undefined,
): User[] {
  if (!chat?.is_group || !word.includes('@')) return [];
  const wanted = word.slice(1).toLowerCase();
  const people: User[] = chat.is_personal
    ? chat.members ?? []
    : (chat.employee_members ?? []).flatMap((e) =>
        e.user ? [{ ...e.user, nickname: e.user.nickname ?? e.nickname ?? undefined }] : [],
      );
  const seen = new Set<number>();
  return people.filter((u) => {
    const nick = u.nickname;
    if (!nick || nick === viewerNickname || seen.has(u.id)) return false;
    if (!nick.toLowerCase().includes(wanted)) return false;
    seen.add(u.id);
    return true;
  });
}

/**
 * Puts "@nickname" in place of the word at the cursor. Everything else of the text stays as
 * it was, line breaks included; a no-break space follows unless white space already does.
 */
export function insertMention(text: string, cursor: number, nickname: string): { text: string; cursor: number } {
  const at = Math.max(0, Math.min(cursor, text.length));
  let start = at;
  while (start > 0 && !SPACE.test(text[start - 1])) start--;
  let end = at;
  while (end < text.length && !SPACE.test(text[end])) end++;
  if (end === text.length) end = at;
  const followedBySpace = end < text.length && SPACE.test(text[end]);
  const mention = `@${nickname}${followedBySpace ? '' : NBSP}`;
  return { text: text.slice(0, start) + mention + text.slice(end), cursor: start + mention.length };
}

/** Who the forwarded messages come from: one name, "A и B", or "A, B и N других" for N more authors. */
export function forwardTitle(messages: Pick<MessageProxy, 'authorName'>[]): string {
  const names = [...new Set(messages.map((m) => m.authorName).filter(Boolean))];
  if (names.length <= 1) return names[0] ?? '';
  if (names.length === 2) return `${names[0]} и ${names[1]}`;
  return `${names[0]}, ${names[1]} и ${names.length - 2} других`;
}

export function forwardSubtitle(messages: Pick<MessageProxy, 'text'>[]): string {
  if (messages.length === 1) return messages[0].text ?? '';
  return `${messages.length} ${getEnding(messages.length, ['сообщение', 'сообщения', 'сообщений'])}`;
}
