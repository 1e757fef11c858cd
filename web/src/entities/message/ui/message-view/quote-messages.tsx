import type { ReactNode } from 'react';
import Title, { type TitleVariants } from '@/shared/ui/title';
import type { ChatProxy } from '@/entities/chat';
import { DELETED_TEXT, replyHeaderLine } from '../../lib/bubble';
import type { MessageProxy, MessageType } from '../../model/types';
import { AudioMessage, DocumentsMessage, ImagesMessage, VideoMessage, VoiceMessage } from './media-messages';
import { Info, type InfoProps } from './info';
import { TextMessage, type OpenProfile } from './text-message';
import styles from './message-view.module.css';

export type ContentProps = {
  message: MessageProxy;
  chat: ChatProxy;
  openChatProfileModal?: OpenProfile;
  /** the time block, drawn only for the kind that shows it */
  infoProps: InfoProps;
  selected?: boolean;
};

/** The words sent with files, when there are any besides blanks. */
const captionOf = (message: MessageProxy) => (message.text?.trim() ? message.text : '');

/**
 * Files and the words sent with them: the words under the files, drawn as a text bubble draws its text (links,
 * mentions, emoji), with the time at their end; without words the kind's own place for the time. Pictures and
 * videos keep the caption to their width.
 */
function withCaption(p: ContentProps, media: (info: ReactNode) => ReactNode, overMedia: boolean) {
  const text = captionOf(p.message);
  if (!text) return media(Info(overMedia ? { ...p.infoProps, bg: true } : p.infoProps));
  return (
    <div className={overMedia ? styles.captioned : styles.captionedColumn} data-testid="message-captioned">
      {media(null)}
      {TextMessage({ message: p.message, chat: p.chat, openChatProfileModal: p.openChatProfileModal, info: Info(p.infoProps), text, className: styles.caption })}
    </div>
  );
}

/** The content of one kind, drawn for `message`; a plain call where no component is needed. */
export function KindContent({ type, ...p }: ContentProps & { type: MessageType }) {
  switch (type) {
    case 'text':
      return TextMessage({ message: p.message, chat: p.chat, openChatProfileModal: p.openChatProfileModal, info: Info(p.infoProps) });
    case 'images':
    case 'text-images':
      return withCaption(p, (info) => <ImagesMessage message={p.message} info={info} selected={p.selected} />, true);
    case 'videos':
      return withCaption(p, (info) => <VideoMessage message={p.message} info={info} selected={p.selected} />, true);
    case 'documents':
      return withCaption(p, (info) => <DocumentsMessage message={p.message} info={info} />, false);
    case 'voices':
      return withCaption(p, (info) => <VoiceMessage message={p.message} chat={p.chat} info={info} />, false);
    case 'audios':
      return withCaption(p, (info) => <AudioMessage message={p.message} chat={p.chat} info={info} />, false);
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
        TextMessage({ message: p.message, chat: p.chat, openChatProfileModal: p.openChatProfileModal, info: Info(p.infoProps) })
      ) : (
        <KindContent type={original.type} {...p} />
      )}
    </div>
  );
}
