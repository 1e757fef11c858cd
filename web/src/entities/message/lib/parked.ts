import type { Message } from '../model/types';

/**
 * Own messages that belong at the newest end of a chat while its loaded pages show an older stretch
 * (after a jump): sending and failed placeholders, and placeholders confirmed meanwhile. They go back
 * in front of the newest page as soon as that page is loaded again.
 */
const held = new Map<number, Message[]>();

export const parkedMessages = {
  get: (chatId: number): Message[] => held.get(chatId) ?? [],
  add(chatId: number, messages: Message[]): void {
    const current = held.get(chatId) ?? [];
    const known = new Set(current.map((m) => m.id));
    const fresh = messages.filter((m) => !known.has(m.id));
    if (fresh.length) held.set(chatId, [...fresh, ...current]);
  },
  edit(chatId: number, edit: (messages: Message[]) => Message[]): void {
    const current = held.get(chatId);
    if (!current) return;
    const next = edit(current);
    if (next.length) held.set(chatId, next);
    else held.delete(chatId);
  },
  take(chatId: number): Message[] {
    const current = held.get(chatId) ?? [];
    held.delete(chatId);
    return current;
  },
  clear: () => held.clear(),
};
