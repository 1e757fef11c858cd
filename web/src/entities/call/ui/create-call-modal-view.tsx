import type { UseArray } from '@/shared/hooks';
import { Button, Card, Icons, Title, type CardTypes } from '@/shared/ui';
import type { ChatProxy } from '@/entities/chat';
import styles from './call.module.css';

export type CreateCallModalViewProps = {
  chat: ChatProxy | null;
  /** the picked rows, the most recently picked first */
  selectedUsers: UseArray<CardTypes.CardListItem>;
  members: CardTypes.CardListItem[];
  createMeet: () => void;
  disabledDtn: boolean;
};

export function CreateCallModalView({ chat, selectedUsers, members, createMeet, disabledDtn }: CreateCallModalViewProps) {
  return (
    <div className={styles.picker} data-testid="create-meet">
      <Title variant="H2">Начать звонок</Title>
      {selectedUsers.array.length > 0 && (
        <div className={styles.chips} data-testid="create-meet-chips">
          {selectedUsers.array.map((u) => (
            <button type="button" key={u.id} className={styles.chip} onClick={() => selectedUsers.deleteById(u.id)} aria-label={`Убрать ${u.title}`}>
              <span>{u.title}</span>
              <Icons variant="close" size={16} />
            </button>
          ))}
        </div>
      )}
      {chat && <Card.List items={members} selected={selectedUsers as unknown as CardTypes.CardListSelected} />}
      <Button onClick={createMeet} disabled={disabledDtn}>
        Далее
      </Button>
    </div>
  );
}
