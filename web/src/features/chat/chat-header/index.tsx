import { openCreateMeet } from '@/entities/call';
import { ChatHeaderView, chatApi, chatProxy, type ChatProxy } from '@/entities/chat';
import { messageStore } from '@/entities/message';
import { useRouter } from '@/shared/hooks/use-router';
import { useWidthMediaQuery } from '@/shared/lib/theme';

export type ChatHeaderProps = {
  /** opens the chat's profile, which lives with the chat dialogs */
  onOpenProfile?: (chat: ChatProxy) => void;
  /** replaces starting a call in the chat */
  onVideoCall?: (chatId: number) => void;
};

/** The header of the chat of the route. */
export function ChatHeader({ onOpenProfile, onVideoCall }: ChatHeaderProps) {
  const { params, navigate } = useRouter();
  const { data } = chatApi.handleGetChat({ chatId: params.chat_id });
  const chat = chatProxy(data?.data?.data);
  const narrow = useWidthMediaQuery().to('md');
  const searchOpen = messageStore.use.visibleSearchMessages();

  if (!chat) {
    return <ChatHeaderView empty name="" avatar={null} subtitle="" online={false} companyTag={false} backButton={narrow}
      onBack={() => navigate(-1)} onCard={() => undefined} searchActive={false} onSearch={() => undefined}
      videoCall="none" onVideoCall={() => undefined} />;
  }
  return (
    <ChatHeaderView
      name={chat.name ?? ''}
      avatar={chat.avatar ?? null}
      subtitle={chat.subtitle}
      typing={!!chat.typing}
      online={chat.secondUser?.networkStatus === 'online'}
      companyTag={!chat.is_personal}
      backButton={narrow}
      onBack={() => navigate(-1)}
      onCard={() => onOpenProfile?.(chat)}
      searchActive={!!searchOpen.value}
      onSearch={() => searchOpen.set(!searchOpen.value)}
      videoCall={chat.isDeleted ? 'none' : chat.meetId ? 'running' : 'idle'}
      onVideoCall={() => (onVideoCall ? onVideoCall(chat.id) : openCreateMeet(chat))}
    />
  );
}
