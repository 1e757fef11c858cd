import { ChatsList } from '@/features/chat';
import { openChatDialog } from '@/features/chat-profile';
import { Button, Icons, Title } from '@/shared/ui';
import styles from './chats-page.module.css';

/** The list pane: its title bar over the chat list. */
export function Sidebar({ onNewMessage = () => openChatDialog('createChat') }: { onNewMessage?: () => void }) {
  return (
    <div className={styles.sidebar}>
      <div className={styles.titleBar}>
        <Title variant="H2" width="auto">
          Сообщения
        </Title>
        <Button.Circle aria-label="Обновить" variant="secondary" size={32} onClick={() => window.location.reload()}>
          <Icons variant="reload" size={18} />
        </Button.Circle>
        <span className={styles.spacer} />
        <Button.Circle aria-label="Новое сообщение" variant="secondary" onClick={onNewMessage}>
          <Icons variant="new-message" />
        </Button.Circle>
      </div>
      <ChatsList />
    </div>
  );
}
