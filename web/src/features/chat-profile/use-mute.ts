import { useQueryClient, type QueryKey } from '@tanstack/react-query';
import { chatApi, chatService, type Chat } from '@/entities/chat';
import { failureText } from '@/shared/lib/helpers';
import { Notification } from '@/shared/ui';

type Entry = { status: number; data: { data: Chat | null } };

/**
 * Mutes or unmutes a chat from a profile. The mark changes at once wherever the chat is cached, the
 * profile's own look-up included, and goes back when the server refuses: a refused change must not look done.
 */
export function useChatMute(lookupKey?: QueryKey | null) {
  const qc = useQueryClient();
  const mute = chatApi.handleChatMute();
  const notification = Notification.use();

  const mark = (chatId: number, value: boolean) => {
    chatService.updateChatEverywhere(qc, chatId, (c) => (c.is_muted === value ? c : { ...c, is_muted: value }));
    if (!lookupKey) return;
    qc.setQueryData<Entry>(lookupKey, (entry) =>
      entry?.data?.data?.id === chatId && entry.data.data.is_muted !== value
        ? { ...entry, data: { ...entry.data, data: { ...entry.data.data, is_muted: value } } }
        : entry,
    );
  };

  return (chat: Pick<Chat, 'id' | 'is_muted' | 'company_id'>) => {
    const value = !chat.is_muted;
    mark(chat.id, value);
    mute.mutate(
      { chatId: chat.id, value, companyId: chat.company_id },
      {
        onError: (e) => {
          mark(chat.id, !value);
          notification.error({
            title: value ? 'Не удалось выключить уведомления' : 'Не удалось включить уведомления',
            body: failureText(e, '') || undefined,
          });
        },
      },
    );
  };
}
