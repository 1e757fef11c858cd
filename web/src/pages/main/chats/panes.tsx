import { useParams } from 'react-router';
import { Placeholder } from '@/pages/placeholder';
import { MessageList } from '@/features/message';

import { Chat, type ChatHeaderProps } from '@/features/chat';
import { openChatDialog, openPrivateProfile } from '@/features/chat-profile';

export { ChatGpt } from '@/features/chat';

/** A group opens its profile; a private chat the other person's, as a user or as an employee. */
const openProfile: ChatHeaderProps['onOpenProfile'] = (chat) => {
  if (chat.is_group) return openChatDialog('groupProfile');
  if (chat.is_personal && chat.secondUser) return openPrivateProfile({ user: chat.secondUser });
  if (chat.secondEmployee) return openPrivateProfile({ employee: chat.secondEmployee });
};

/** The open chat, whose header opens the chat dialogs. */
export function ChatPane() {
  return <Chat onOpenProfile={openProfile} />;
}

export function MessagesList() {
  const { chat_id } = useParams();
  // a list of its own for each chat opened
  return <MessageList key={chat_id} />;
}
export { ChatDialogs } from '@/features/chat-profile';
