import { createContext, memo, useContext, useEffect, useState, type ComponentType, type MouseEvent } from 'react';
import cn from 'classnames';
import Avatar from '@/shared/ui/avatar';
import Dropdown from '@/shared/ui/dropdown';
import Title, { titleClass } from '@/shared/ui/title';
import type { ChatProxy } from '@/entities/chat';
import { messageApi } from '../../model/api';
import { messageStore } from '../../model/store';
import { messageKey } from '../../lib/mock';
import type { MessageProxy } from '../../model/types';
import type { InfoProps } from './info';
import { ForwardMessage, KindContent, ReplyMessage } from './quote-messages';
import { Info } from './info';
import { TextMessage } from './text-message';
import styles from './message-view.module.css';

export { Info } from './info';
export type { InfoProps } from './info';
export { LinkInfo, TextMessage } from './text-message';
export { ImagesMessage, VideoMessage, AudioMessage, VoiceMessage, DocumentsMessage } from './media-messages';
export { ReplyMessage, ForwardMessage } from './quote-messages';

// The button of the last press: a right press does not close a menu by itself, its context-menu
// event does, so that a right click on another message only closes the open menu.
let lastPressButton = 0;
if (typeof window !== 'undefined') window.addEventListener('mousedown', (e) => (lastPressButton = e.button), true);

/** True while the list is narrower than 450 px: smaller avatars and titles. */
export const NarrowListContext = createContext(false);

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

/** Send again or give up a text whose send failed; nothing typed is lost until the user says so. */
function FailedSend({ chatId, message }: { chatId: number; message: MessageProxy }) {
  const resend = messageApi.handleResendMessage();
  const discard = messageApi.handleDiscardMessage();
  const key = messageKey(message);
  return (
    <div className={styles.failed} data-testid="failed-send">
      <Title variant="caption1M" color="red" width="auto">
        Не отправлено
      </Title>
      <button
        type="button"
        className={styles.failedButton}
        onClick={(e) => {
          e.stopPropagation();
          void resend.mutate({ chatId, key })?.catch(() => {});
        }}
      >
        Отправить снова
      </button>
      <button
        type="button"
        className={styles.failedButton}
        onClick={(e) => {
          e.stopPropagation();
          discard.mutate({ chatId, key });
        }}
      >
        Удалить
      </button>
    </div>
  );
}

/** Where the open menu was asked for: one menu is open at a time, so one record serves every bubble. */
type MenuAsk = { id: number; x: number; y: number; event: Event | null };
const NO_ASK: MenuAsk = { id: 0, x: 0, y: 0, event: null };
let menuAsk = NO_ASK;

type OpenMenuProps = Pick<MessageViewProps, 'MessageMenu' | 'voiceRecordingInProgress' | 'clearDownloadFile'> & { message: MessageProxy };

const closeMenuOf = (id: number) => {
  const slot = messageStore.getState().menuMessageId;
  if (slot.value === id) slot.clear();
};

/**
 * The menu of one bubble with what it needs while open. It exists only while the menu is open, so
 * the many closed bubbles keep no state or effects for it.
 */
function OpenMenu({ message, MessageMenu, voiceRecordingInProgress, clearDownloadFile }: OpenMenuProps) {
  const id = message.id;
  const [ask] = useState<MenuAsk>(() => (menuAsk.id === id ? menuAsk : { ...NO_ASK, id }));
  useEffect(() => {
    // a right click elsewhere closes it; the one that opened it reaches the window after the mount
    const closeOutside = (e: Event) => {
      if (e !== ask.event) closeMenuOf(id);
    };
    window.addEventListener('contextmenu', closeOutside);
    return () => {
      window.removeEventListener('contextmenu', closeOutside);
      // the event holds its target: a closed chat's rows are not kept by it
      if (menuAsk === ask) menuAsk = NO_ASK;
    };
  }, [ask, id]);
  // the file a media item offered for download belongs to this opening only; a bubble that leaves
  // the page with its menu open keeps it, as the menu is still asked for
  useEffect(
    () => () => {
      if (messageStore.getState().menuMessageId.value !== id) clearDownloadFile?.();
    },
    [id, clearDownloadFile],
  );
  if (!MessageMenu) return null;
  return (
    <Dropdown
      visible
      destroyed
      x={ask.x}
      y={ask.y}
      reverseX={message.isMy}
      disabled={!!voiceRecordingInProgress}
      clickAway={() => {
        if (lastPressButton !== 2) closeMenuOf(id);
      }}
      content={<MessageMenu message={message} />}
    />
  );
}

// classes by state, joined once
const ROW = [styles.bubbleRow, cn(styles.bubbleRow, styles.mine)];
const GAP_ROW = [cn(styles.bubbleRow, styles.avatarGap), cn(styles.bubbleRow, styles.avatarGap, styles.narrow)];
// the author's name above the bubble, beside the avatar's place: the row is their column, no box of its own
const AUTHOR_ROW = [cn(styles.bubbleRow, styles.authorRow), cn(styles.bubbleRow, styles.authorRow, styles.narrow)];
const BUBBLE = [styles.bubble, cn(styles.bubble, styles.mine), cn(styles.bubble, styles.active), cn(styles.bubble, styles.mine, styles.active)];
// a plain text is its own bubble: its box and the bubble's are one element
const TEXT_BUBBLE = BUBBLE.map((c) => cn(c, styles.text));
const AUTHOR = [cn(titleClass({ variant: 'H3S', active: true }), styles.author), cn(titleClass({ variant: 'H4S', active: true }), styles.author)];

function MessageViewBase({ chat, message, MessageMenu, openChatProfileModal, voiceRecordingInProgress, clickMessageReply, menuMessageId, clearDownloadFile, active }: MessageViewProps) {
  const narrow = useContext(NarrowListContext);
  const inGroup = !message.isMy && chat.is_group;
  const menuOpen = menuMessageId === message.id;
  // a hidden avatar only keeps its place, which the row's classes keep: no element, no picture
  const avatar = inGroup && message.lastMessageInBlock;
  const author = inGroup && message.firstMessageInBlock;
  const openAuthor =
    avatar || author
      ? () =>
          openChatProfileModal?.(
            chat.is_personal ? { user: message.authorProxy } : { employee: message.authorEmployeeProxy ?? undefined, user: message.authorEmployeeProxy ? undefined : message.authorProxy },
          )
      : undefined;

  const onContextMenu = (e: MouseEvent) => {
    e.preventDefault();
    // no menu during a voice recording, nor one that would spring open when it ends
    if (voiceRecordingInProgress) return;
    const slot = messageStore.getState().menuMessageId;
    if (slot.value != null) return slot.clear();
    menuAsk = { id: message.id, x: e.clientX, y: e.clientY, event: e.nativeEvent };
    slot.set(message.id);
  };

  const infoProps: InfoProps = {
    id: message.id,
    sending: message.sending,
    sendingError: message.sendingError,
    isMy: message.isMy,
    is_edited: message.is_edited,
    date: message.date,
    checked: !!message.users_have_read?.length,
  };
  const look = (message.isMy ? 1 : 0) + (active ? 2 : 0);
  const content = { message, chat, openChatProfileModal, infoProps, selected: active };
  const quoteTitle = narrow ? 'caption1S' : 'H4S';
  const bubble = message.reply_to_message?.id ? (
    <div className={BUBBLE[look]} data-active={active || undefined}>
      <ReplyMessage {...content} clickMessageReply={clickMessageReply} titleVariant={quoteTitle} />
    </div>
  ) : message.forwarded_from_message?.id ? (
    <div className={BUBBLE[look]} data-active={active || undefined}>
      <ForwardMessage {...content} titleVariant={quoteTitle} />
    </div>
  ) : message.type === 'text' ? (
    TextMessage({ message, chat, openChatProfileModal, info: Info(infoProps), className: TEXT_BUBBLE[look], active })
  ) : (
    <div className={BUBBLE[look]} data-active={active || undefined}>
      {/* a plain call, not a component: a page of bubbles makes fewer fibers */}
      {KindContent({ type: message.type, ...content })}
    </div>
  );
  const failed = message.sendingError && message.isMock;

  const rowClass = author ? AUTHOR_ROW[narrow ? 1 : 0] : inGroup && !avatar ? GAP_ROW[narrow ? 1 : 0] : ROW[message.isMy ? 1 : 0];
  return (
    <div className={rowClass} onContextMenu={onContextMenu} data-testid="message-bubble">
      {avatar && <Avatar className={styles.avatarColumn} size={narrow ? 40 : 52} img={message.authorAvatar} name={message.authorName} clickAvatar={openAuthor} />}
      {menuOpen && <OpenMenu message={message} MessageMenu={MessageMenu} voiceRecordingInProgress={voiceRecordingInProgress} clearDownloadFile={clearDownloadFile} />}
      {author && (
        <div
          className={AUTHOR[narrow ? 1 : 0]}
          // in the capture phase: it stops the click all the same, and keeps no native listener per row
          onClickCapture={(e) => {
            e.stopPropagation();
            openAuthor?.();
          }}
          data-testid="message-author"
        >
          {message.authorName}
        </div>
      )}
      {/* the column of a bubble and its failure line; a bubble alone needs none */}
      {failed ? (
        <div className={styles.content}>
          {bubble}
          <FailedSend chatId={chat.id} message={message} />
        </div>
      ) : (
        bubble
      )}
    </div>
  );
}

const sameArray = (a: unknown[] | null | undefined, b: unknown[] | null | undefined) =>
  a === b || (!!a && !!b && a.length === b.length && a.every((x, i) => x === b[i]));

const nicknames = (chat: ChatProxy) =>
  [...(chat.members ?? []), ...(chat.employee_members ?? [])].map((m) => `${m.id}:${m.nickname ?? ''}`).join(',');

/** The members that mentions can name; a refetched chat brings equal lists in new arrays. */
const sameMentionables = (a: ChatProxy, b: ChatProxy) =>
  (a.members === b.members && a.employee_members === b.employee_members) || nicknames(a) === nicknames(b);

/**
 * Renders again only when something it shows has changed: its own fields, its place in a block of
 * one author's messages, the author's name, whether its own menu is open, or the chat's members
 * that its mentions name.
 */
export function sameBubble(prev: MessageViewProps, next: MessageViewProps): boolean {
  const a = prev.message;
  const b = next.message;
  return (
    prev.active === next.active &&
    (prev.menuMessageId === a.id) === (next.menuMessageId === b.id) &&
    prev.voiceRecordingInProgress === next.voiceRecordingInProgress &&
    prev.MessageMenu === next.MessageMenu &&
    prev.chat.id === next.chat.id &&
    prev.chat.is_group === next.chat.is_group &&
    prev.chat.is_personal === next.chat.is_personal &&
    (!b.text?.includes('@') || sameMentionables(prev.chat, next.chat)) &&
    a.id === b.id &&
    a.type === b.type &&
    a.text === b.text &&
    a.files === b.files &&
    a.sending === b.sending &&
    a.sendingError === b.sendingError &&
    a.isMock === b.isMock &&
    a.reply_to_message === b.reply_to_message &&
    a.is_edited === b.is_edited &&
    a.reactions === b.reactions &&
    a.lastMessageInBlock === b.lastMessageInBlock &&
    a.firstMessageInBlock === b.firstMessageInBlock &&
    a.authorName === b.authorName &&
    a.authorAvatar === b.authorAvatar &&
    sameArray(a.users_have_read, b.users_have_read) &&
    a.isFirstUnread === b.isFirstUnread &&
    a.forwarded_from_message === b.forwarded_from_message
  );
}

export const MessageView = memo(MessageViewBase, sameBubble);

export function SystemMessage({ text, ...rest }: { text: string; [key: string]: unknown }) {
  if (!text) return null;
  return (
    <div className={styles.system} {...rest}>
      <Title variant="H4M" color="fixed" textAlign="center" textWrap>
        {text}
      </Title>
    </div>
  );
}
