import { useQueryClient } from '@tanstack/react-query';
import { useRef } from 'react';
import { openCreateMeet } from '@/entities/call';
import { chatProxy, type Chat } from '@/entities/chat';
import { failureText } from '@/shared/lib/helpers';
import { Notification } from '@/shared/ui';

/**
 * The private chat with a person, made on first use. One creation at a time: a second press while
 * the chat is being made waits for the same chat instead of making another.
 */
export function usePrivateChat({
  chat,
  lookupKey,
  create,
}: {
  chat: Chat | null | undefined;
  lookupKey: readonly unknown[] | null;
  create: () => Promise<Chat | null | undefined>;
}) {
  const qc = useQueryClient();
  const notification = Notification.use();
  const failed = (e: unknown) => notification.error({ title: 'Не удалось открыть чат', body: failureText(e, '') || undefined });
  const pending = useRef<Promise<Chat | null | undefined> | null>(null);
  const opening = useRef(false);

  const ensure = async (): Promise<Chat | null | undefined> => {
    if (chat) return chat;
    pending.current ??= create()
      .then((made) => {
        if (made && lookupKey) qc.setQueryData(lookupKey, { status: 200, data: { data: made } });
        return made;
      })
      .finally(() => {
        pending.current = null;
      });
    return pending.current;
  };

  return {
    /** opens the chat, making it when missing */
    open: async (go: (chat: Chat) => void) => {
      // a second press while the first is under way goes nowhere twice
      if (opening.current) return;
      opening.current = true;
      try {
        const c = await ensure();
        if (c) go(c);
      } catch (e) {
        failed(e);
      } finally {
        opening.current = false;
      }
    },
    /** asks for a call in the chat, making it when missing */
    call: async () => {
      try {
        const c = await ensure();
        if (c) openCreateMeet(chatProxy(c));
      } catch (e) {
        failed(e);
      }
    },
  };
}

