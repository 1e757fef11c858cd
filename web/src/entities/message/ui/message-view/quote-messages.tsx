import type { ReactNode } from 'react';
import Title, { type TitleVariants } from '@/shared/ui/title';
import type { ChatProxy } from '@/entities/chat';
import { DELETED_TEXT, replyHeaderLine } from '../../lib/bubble';
import type { MessageProxy, MessageType } from '../../model/types';
import { AudioMessage, DocumentsMessage, ImagesMessage, VideoMessage, VoiceMessage } from './media-messages';
import { TextMessage, type OpenProfile } from './text-message';
import styles from './message-view.module.css';

export type ContentProps = {
  message: MessageProxy;
  chat: ChatProxy;
  openChatProfileModal?: OpenProfile;
  info: ReactNode;
  /** the bubble over a picture: its time block gets a background */
  mediaInfo: ReactNode;
  selected?: boolean;
};

/** The content of one kind, drawn for `message`. */
export function KindContent({ type, ...p }: ContentProps & { type: MessageType }) {
  switch (type) {
    case 'text':
      return <TextMessage message={p.message} chat={p.chat} openChatProfileModal={p.openChatProfileModal} info={p.info} />;
    case 'images':
    case 'text-images':
      return <ImagesMessage message={p.message} info={p.mediaInfo} selected={p.selected} />;
    case 'videos':
      return <VideoMessage message={p.message} info={p.mediaInfo} selected={p.selected} />;
    case 'documents':
      return <DocumentsMessage message={p.message} />;
    case 'voices':
      return <VoiceMessage message={p.message} chat={p.chat} info={p.info} />;
    case 'audios':
      return <AudioMessage message={p.message} chat={p.chat} info={p.info} />;
    default:
      return null;
  }
}

const Deleted = () => <div className={styles.deleted}>{DELETED_TEXT}</div>;

export function ReplyMessage({
  clickMessageReply,
  titleVariant,
  ...p
}: ContentProps & { clickMessageReply?: (m: MessageProxy) => void; titleVariant: TitleVariants }) {
  const quoted = p.message.replyProxy;
  if (!quoted) return null;
  return (
    <div
      className={styles.quoteBox}
      data-testid="message-reply"
      onClick={(e) => {
        e.stopPropagation();
        clickMessageReply?.(quoted);
      }}
    >
      <div className={styles.quoteHeader}>
        <Title variant={titleVariant} active>
          {quoted.authorName}
        </Title>
        <Title variant="Body14" data-testid="reply-line">
          {replyHeaderLine(quoted)}
        </Title>
      </div>
      {quoted.text === DELETED_TEXT ? <Deleted /> : <KindContent type={p.message.type} {...p} />}
    </div>
  );
}

export function ForwardMessage({ titleVariant, ...p }: ContentProps & { titleVariant: TitleVariants }) {
  const original = p.message.proxy_forwarded_from_message;
  if (!original) return null;
  return (
    <div className={styles.forwardBox} data-testid="message-forward">
      <Title variant={titleVariant} active textAlign="left">
        {'Переслано от '}
        {original.authorName}
      </Title>
      {original.text === DELETED_TEXT ? (
        <Deleted />
      ) : original.type === 'text' ? (
        <TextMessage message={p.message} chat={p.chat} openChatProfileModal={p.openChatProfileModal} info={p.info} />
      ) : (
        <KindContent type={original.type} {...p} />
      )}
    </div>
  );
}
