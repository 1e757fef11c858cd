import { replyHeaderLine } from '../../lib/bubble';
import { withoutBidiControls } from '../../lib/links';
import type { MessageProxy } from '../../model/types';

/** Kinds whose rows show their files' names. */
const NAMED_FILES = new Set(['documents', 'audios']);

/**
 * The words a person sees in a message's row and lines, top down, a piece for each: what an emptied box
 * keeps for the page's find, each piece on a line of its own.
 */
export function findableWords(message: MessageProxy, chat: { is_group?: boolean }): string[] {
  // the row draws its lines from the last one down
  const out = [...message.systemMessages].reverse();
  if (message.type === 'system') return out.filter(Boolean);
  if (chat.is_group && !message.isMy && message.firstMessageInBlock) out.push(message.authorName);
  const quoted = message.replyProxy;
  if (quoted) out.push(quoted.authorName, replyHeaderLine(quoted));
  const original = message.proxy_forwarded_from_message;
  if (original) out.push(`Переслано от ${original.authorName}`);
  if (message.text?.trim()) out.push(message.text);
  if (NAMED_FILES.has(message.type)) for (const f of message.files ?? []) out.push(withoutBidiControls(f.name));
  return out.filter((w) => w?.trim());
}
