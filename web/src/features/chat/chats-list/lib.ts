import type { MessageWithChatGpt } from '@/entities/message';

/** The route of the list's tab, without an open chat below it. */
export function tabRoute(pathname: string): string {
  const at = pathname.search(/\/(chat|chat_gpt)(\/|$)/);
  const base = at < 0 ? pathname : pathname.slice(0, at);
  return base.replace(/\/+$/, '') || '/chats/all';
}

/** The bot card's second row: the newest line after whose it is, or the invitation. */
export function botCardText(line: MessageWithChatGpt | null | undefined): string {
  if (!line?.content) return 'Чат с ботом';
  return `${line.role === 'user' ? 'Вы' : 'Бот'}: ${line.content}`;
}
