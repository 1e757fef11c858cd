import { useParams } from 'react-router';
import { Placeholder } from '@/pages/placeholder';

export function ChatPane() {
  return <Placeholder title="Чат" />;
}

export function MessagesList() {
  const { chat_id } = useParams();
  return <Placeholder title={`Сообщения ${chat_id ?? ''}`} outlet={false} />;
}

export function ChatGpt() {
  return <Placeholder title="Чат-бот" outlet={false} />;
}
export { ChatDialogs } from '@/features/chat-profile';
