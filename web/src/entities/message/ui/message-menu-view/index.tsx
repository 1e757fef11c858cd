import { useMemo, useState } from 'react';
import Card from '@/shared/ui/card';
import ContextMenu from '@/shared/ui/context-menu';
import Icons from '@/shared/ui/icons';
import Title from '@/shared/ui/title';
import type { IconsProps } from '@/shared/ui/icons/types';
import type { ChatProxy } from '@/entities/chat';
import { MessageMenuActions, type MenuItemId } from '../../lib/bubble';
import type { MediaContentType, MessageProxy } from '../../model/types';
import styles from './message-menu-view.module.css';

export type MessageMenuViewProps = {
  chat: ChatProxy | null;
  message: MessageProxy;
  messageMenuAction: (id: MenuItemId) => void;
  /** the kind of file a media item of the bubble offered for download: the menu offers to save it */
  downloadFileType?: MediaContentType | null;
  /** the page's selected text when the menu opened */
  selectedText?: string;
};

/**
 * The rows of a message's menu, built when it opens (it exists only while open); pointing at the read count
 * lists the readers.
 */
export function MessageMenuView({ chat, message, messageMenuAction, downloadFileType, selectedText = '' }: MessageMenuViewProps) {
  const [readersShown, setReadersShown] = useState(false);
  const items = useMemo(
    () => MessageMenuActions({ message, chat, selectedText, downloadFileType, now: Date.now() }),
    [message, chat, selectedText, downloadFileType],
  );
  const readers = new Set(message.users_have_read ?? []);
  const shown = (chat?.currentShortMembers ?? []).filter((m) => readers.has(m.id));
  return (
    <ContextMenu.Panel className={styles.menu} data-testid="message-menu" onWheel={(e) => e.stopPropagation()}>
      {readersShown && (
        <div className={styles.readers} data-testid="message-readers" onMouseLeave={() => setReadersShown(false)}>
          {shown.map((m) => (
            <Card key={m.id} img={m.avatar} name={m.full_name} title={m.full_name} />
          ))}
        </div>
      )}
      {items.map((item) => (
        <ContextMenu.Row
          key={item.id}
          icon={<Icons variant={item.icon as IconsProps['variant']} />}
          data-menu-item={item.id}
          onClick={(e) => {
            e.stopPropagation();
            if (item.id !== 9) messageMenuAction(item.id);
          }}
          onMouseEnter={item.id === 9 ? () => setReadersShown(true) : undefined}
        >
          <Title variant="H3M" width="auto">
            {item.title}
          </Title>
        </ContextMenu.Row>
      ))}
    </ContextMenu.Panel>
  );
}
