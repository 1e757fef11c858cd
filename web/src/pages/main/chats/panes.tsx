import { useParams } from 'react-router';
import { Placeholder } from '@/pages/placeholder';

export { Chat as ChatPane, ChatGpt } from '@/features/chat';

export function MessagesList() {
  const { chat_id } = useParams();
  return <Placeholder title={`Сообщения ${chat_id ?? ''}`} outlet={false} />;
}
