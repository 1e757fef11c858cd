import { useParams } from 'react-router';
import { Placeholder } from '@/pages/placeholder';
import { MessageList } from '@/features/message';

export function ChatPane() {
  return <Placeholder title="Чат" />;
}

export function MessagesList() {
  const { chat_id } = useParams();
  // a list of its own for each chat opened
  return <MessageList key={chat_id} />;
}

export function ChatGpt() {
  return <Placeholder title="Чат-бот" outlet={false} />;
}
export { ChatDialogs } from '@/features/chat-profile';
