import { memo, type ComponentType } from 'react';
import cn from 'classnames';
import Icons from '@/shared/ui/icons';
import type { ChatProxy } from '@/entities/chat';
import type { MessageProxy } from '../../model/types';
import styles from './message-view.module.css';

export type MessageViewProps = {
  chat: ChatProxy;
  message: MessageProxy;
  MessageMenu?: ComponentType<{ message: MessageProxy }>;
  openChatProfileModal?: (who: { user?: unknown; employee?: unknown }) => void;
  voiceRecordingInProgress?: boolean | null;
  clickMessageReply?: (message: MessageProxy) => void;
  menuMessageId?: number | null;
  clearDownloadFile?: () => void;
  active?: boolean;
};

/** A plain line for the kinds that the bubble of each kind will draw. */
const KIND_LINES: Record<string, string> = {
  images: 'Фото',
  'text-images': 'Фото',
  videos: 'Видео',
  audios: 'Аудио',
  voices: 'Голосовое сообщение',
  documents: 'Файл',
};

function kindLine(message: MessageProxy): string | null {
  const line = KIND_LINES[message.type];
  if (!line) return null;
  const files = message.files?.length ? message.files : message.forwarded_from_message?.files ?? [];
  const names = files.map((f) => f.name).filter(Boolean);
  return names.length ? `${line}: ${names.join(', ')}` : line;
}

function quoteLine(quoted: MessageProxy): string {
  return quoted.type === 'text' || quoted.type === 'system' ? quoted.text : (kindLine(quoted) ?? quoted.text);
}

function Ticks({ message }: { message: MessageProxy }) {
  if (message.sending) return <Icons variant="clock" size={18} className={styles.tick} data-tick="sending" aria-label="Отправляется" />;
  if (message.sendingError) return <Icons variant="error" size={18} className={styles.tick} data-tick="error" aria-label="Не отправлено" />;
  if (!message.isMy) return null;
  return message.users_have_read?.length ? (
    <Icons variant="double-check" size={18} className={styles.tick} data-tick="read" aria-label="Прочитано" />
  ) : (
    <Icons variant="check" size={18} className={styles.tick} data-tick="sent" aria-label="Отправлено" />
  );
}

function MessageViewBase({ chat, message, clickMessageReply, openChatProfileModal, active }: MessageViewProps) {
  const showAuthor = !message.isMy && chat.is_group && message.firstMessageInBlock;
  const reply = message.reply_to_message?.id ? message.replyProxy : null;
  const forward = message.forwarded_from_message?.id ? message.proxy_forwarded_from_message : null;
  const line = kindLine(message);
  const openAuthor = () =>
    openChatProfileModal?.(chat.is_personal ? { user: message.authorProxy } : { employee: message.authorEmployeeProxy });
  return (
    <div className={cn(styles.bubbleColumn, { [styles.mine]: message.isMy })}>
      {showAuthor && (
        <button type="button" className={styles.author} onClick={openAuthor}>
          {message.authorName}
        </button>
      )}
      <div className={cn(styles.bubble, { [styles.mine]: message.isMy, [styles.active]: active })} data-active={active || undefined}>
        {reply && (
          <button
            type="button"
            className={styles.quote}
            data-testid="message-reply"
            onClick={(e) => {
              e.stopPropagation();
              clickMessageReply?.(reply);
            }}
          >
            <span className={styles.quoteAuthor}>{reply.authorName}</span>
            <span className={styles.quoteText}>{reply.text === 'Сообщение удалено' ? 'Сообщение удалено' : quoteLine(reply)}</span>
          </button>
        )}
        {forward && <div className={styles.forward}>Переслано от {forward.authorName}</div>}
        {line && <div className={styles.kind}>{line}</div>}
        <div className={styles.text}>
          {message.type === 'text' || message.type === 'text-images' ? message.text : null}
          <span className={styles.info}>
            {message.is_edited && <span className={styles.edited}>Изменено</span>}
            <span className={styles.time}>{message.date}</span>
            <Ticks message={message} />
          </span>
        </div>
      </div>
    </div>
  );
}

const sameArray = (a: unknown[] | null | undefined, b: unknown[] | null | undefined) =>
  a === b || (!!a && !!b && a.length === b.length && a.every((x, i) => x === b[i]));

/** Renders again only when a field that it shows has changed. */
export const MessageView = memo(MessageViewBase, (prev, next) => {
  const a = prev.message;
  const b = next.message;
  return (
    prev.active === next.active &&
    prev.menuMessageId === next.menuMessageId &&
    prev.chat.is_group === next.chat.is_group &&
    a.id === b.id &&
    a.text === b.text &&
    a.sending === b.sending &&
    a.sendingError === b.sendingError &&
    a.isMock === b.isMock &&
    a.reply_to_message === b.reply_to_message &&
    a.is_edited === b.is_edited &&
    a.reactions === b.reactions &&
    a.lastMessageInBlock === b.lastMessageInBlock &&
    a.firstMessageInBlock === b.firstMessageInBlock &&
    sameArray(a.users_have_read, b.users_have_read) &&
    a.isFirstUnread === b.isFirstUnread &&
    a.forwarded_from_message === b.forwarded_from_message
  );
});

export function SystemMessage({ text, ...rest }: { text: string; [key: string]: unknown }) {
  if (!text) return null;
  return (
    <div className={styles.system} {...rest}>
      {text}
    </div>
  );
}
