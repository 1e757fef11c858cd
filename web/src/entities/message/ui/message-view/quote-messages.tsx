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

/** The content of one kind, drawn for `message`; a plain call where no component is needed. */
export function KindContent({ type, ...p }: ContentProps & { type: MessageType }) {
  switch (type) {
    case 'text':
      return TextMessage({ message: p.message, chat: p.chat, openChatProfileModal: p.openChatProfileModal, info: Info(p.infoProps) });
    case 'images':
    case 'text-images':
      return <ImagesMessage message={p.message} info={Info({ ...p.infoProps, bg: true })} selected={p.selected} />;
    case 'videos':
      return <VideoMessage message={p.message} info={Info({ ...p.infoProps, bg: true })} selected={p.selected} />;
    case 'documents':
      return <DocumentsMessage message={p.message} />;
    case 'voices':
      return <VoiceMessage message={p.message} chat={p.chat} info={Info(p.infoProps)} />;
    case 'audios':
      return <AudioMessage message={p.message} chat={p.chat} info={Info(p.infoProps)} />;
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
