import { motion } from '@/shared/lib/motion';
import { Outlet } from 'react-router';
import { useRef } from 'react';
import { useRouter } from '@/shared/hooks/use-router';
import { useSize } from '@/shared/hooks';
import { Audio } from '@/shared/ui';
import { useWidthMediaQuery } from '@/shared/lib/theme';
import { messageStore } from '@/entities/message';
import { MessageInput, SearchMessages } from '@/features/message';
import { ChatHeader, type ChatHeaderProps } from '../chat-header';
import { HighlightedMessages } from '../highlighted-messages';
import styles from './chat.module.css';

/** The open chat: its header, the bar of marked messages, and the message list of the route below. */
export function Chat(props: ChatHeaderProps) {
  const { params } = useRouter();
  const box = useRef<HTMLElement>(null);
  const size = useSize(box);
  const searching = !!messageStore.use.visibleSearchMessages().value;
  const wide = useWidthMediaQuery().from('xl');
  // below the widest windows the search takes the chat's place; the chat stays mounted to take the jump
  return (
    <div className={styles.frame}>
      <section ref={box} className={searching && wide ? `${styles.chat} ${styles.withSearch}` : styles.chat} aria-label="Чат" data-testid="chat" hidden={searching && !wide}>
        <ChatHeader {...props} />
        <Audio.Player autoHeight width={size.width || undefined} />
        <HighlightedMessages />
        {/* a new list for each chat, faded in */}
        <motion.div
          key={params.chat_id}
          className={styles.messages}
          initial={{ opacity: 0 }}
          animate={{ opacity: 1 }}
          transition={{ delay: 0.15, duration: 0.15 }}
          data-testid="chat-messages"
        >
          <Outlet />
        </motion.div>
        <MessageInput />
      </section>
      {searching && (
        <div className={wide ? styles.searchBeside : styles.searchInstead}>
          <SearchMessages />
        </div>
      )}
    </div>
  );
}
