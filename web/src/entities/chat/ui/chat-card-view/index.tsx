import cn from 'classnames';
import { memo, type MouseEvent, type ReactNode } from 'react';
import { CompanyTagView } from '@/entities/company';
import Avatar from '@/shared/ui/avatar';
import Counter from '@/shared/ui/counter';
import Icons from '@/shared/ui/icons';
import Title from '@/shared/ui/title';
import { counterText } from '@/shared/ui/counter';
import type { ChatProxy } from '../../model/types';
import styles from './chat-card-view.module.css';

// what `networkStatus === 'online'` says, without making the last-seen text of everyone else
const isOnline = (user: ChatProxy['secondUser']) => !!user && (user.viewer || !!user.is_online);

const MEDIA_KINDS = new Set(['images', 'videos', 'audios', 'voices', 'documents', 'text-images']);

/** What one card shows, as plain values, so that an unchanged chat is not drawn again. */
export type ChatCardData = {
  id: number;
  name: string;
  avatar: string | null;
  online: boolean;
  isGroup: boolean;
  companyTag: boolean;
  isMuted: boolean;
  date: string;
  /** "Имя: " before the text of a group's last message, or nothing. */
  author: string | null;
  text: string;
  accent: boolean;
  typing: boolean;
  pinned: boolean;
  unread: number;
  /** the viewer's own last message: read by someone or not */
  tick: 'none' | 'single' | 'double';
};

export type ChatCardViewProps = ChatCardData & {
  active: boolean;
  onOpen: (id: number) => void;
  onMenu?: (id: number, e: MouseEvent) => void;
  onLeave?: (id: number) => void;
  /** the card's open context menu */
  menu?: ReactNode;
};

// A long list draws again whenever any chat changes: a chat whose record did not change keeps its
// values, worked out again once a minute so that "12:30" turns into a weekday in time.
const computed = new WeakMap<object, { minute: number; viewer: unknown; data: ChatCardData }>();

/** The plain values of a card from a chat; `description` replaces the last message's title. */
export function chatCardData(chat: ChatProxy, description?: string): ChatCardData {
  if (description !== undefined) return computeCardData(chat, description);
  const record = (chat as { toJSON?: () => object }).toJSON?.() ?? chat;
  const minute = Math.floor(Date.now() / 60000);
  const viewer = chat.checkIsMyLastMessage;
  const hit = computed.get(record);
  if (hit && hit.minute === minute && hit.viewer === viewer) return hit.data;
  const data = computeCardData(chat);
  computed.set(record, { minute, viewer, data });
  return data;
}

function computeCardData(chat: ChatProxy, description?: string): ChatCardData {
  const last = chat.last_message;
  const typing = !!chat.typing;
  const system = last?.type === 'system';
  const mine = chat.checkIsMyLastMessage;
  return {
    id: chat.id,
    name: chat.name ?? '',
    avatar: chat.avatar ?? null,
    online: isOnline(chat.secondUser),
    isGroup: !!chat.is_group,
    companyTag: !chat.is_personal,
    isMuted: !!chat.is_muted,
    date: chat.date,
    author: chat.is_group && last && !system && !typing ? chat.authorLastMessage : null,
    text: description ?? chat.lastMessageTitle,
    accent: !typing && !!last && MEDIA_KINDS.has(last.type),
    typing,
    pinned: !!chat.chat_pinned,
    unread: chat.pending_messages_count ?? 0,
    tick: !last || !mine ? 'none' : last.users_have_read?.length ? 'double' : 'single',
  };
}

function ChatCardViewBase(props: ChatCardViewProps) {
  const { id, name, avatar, online, isGroup, companyTag, isMuted, date, author, text, accent, typing, pinned, unread, tick, active } =
    props;
  return (
    <div
      className={cn(styles.card, { [styles.active]: active })}
      role="link"
      aria-current={active ? 'page' : undefined}
      aria-label={name}
      data-testid="chat-card"
      data-chat-id={id}
      tabIndex={0}
      onClick={() => props.onOpen(id)}
      onKeyDown={(e) => {
        if (e.key === 'Enter' && e.target === e.currentTarget) props.onOpen(id);
      }}
      onContextMenu={(e) => {
        // no browser menu over a card, also over the bot's, which has no menu of its own
        e.preventDefault();
        props.onMenu?.(id, e);
      }}
      onMouseLeave={() => props.onLeave?.(id)}
    >
      <div className={styles.avatar}>
        <Avatar img={avatar} name={name} size={52} networkStatus={online ? 'online' : null} />
        {isGroup && (
          <span className={styles.groupBadge} aria-label="Группа">
            <Icons variant="group-chat" size={12} />
          </span>
        )}
      </div>
      <div className={styles.body}>
        <div className={styles.row}>
          <div className={styles.nameBox}>
            <Title variant="H4S" width="auto">
              {name}
            </Title>
            {companyTag && <CompanyTagView name="ZQJ" />}
          </div>
          <div className={styles.right}>
            {isMuted && <Icons variant="chat-mute" size={16} aria-label="Без звука" className={styles.muted} />}
            {date && (
              <span className={styles.date} data-testid="chat-card-date">
                {date}
              </span>
            )}
          </div>
        </div>
        <div className={styles.row}>
          <div className={cn(styles.text, { [styles.accent]: accent || typing })} data-testid="chat-card-text" elementtiming="chat-card">
            {author !== null && <span className={styles.author}>{author}: </span>}
            {text}
          </div>
          <div className={styles.right}>
            {pinned && <Icons variant="pin" size={16} aria-label="Закреплён" className={styles.pin} />}
            {unread > 0 ? (
              <span aria-label={`Непрочитанных: ${counterText(unread, 99)}`}>
                <Counter height={20} maxVisibleNumber={99}>
                  {unread}
                </Counter>
              </span>
            ) : tick === 'double' ? (
              <Icons variant="double-check" size={18} aria-label="Прочитано" className={styles.tick} />
            ) : tick === 'single' ? (
              <Icons variant="check" size={18} aria-label="Доставлено" className={styles.tick} />
            ) : null}
          </div>
        </div>
      </div>
      {props.menu}
    </div>
  );
}

/** One chat of the list, 74 px high; draws again only when one of its values changes. */
export const ChatCardView = memo(ChatCardViewBase);
