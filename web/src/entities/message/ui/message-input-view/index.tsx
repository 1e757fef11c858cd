import cn from 'classnames';
import { AnimatePresence, motion } from '@/shared/lib/motion';
import type { RecorderState } from '@/shared/hooks/use-audio-recorder';
import Audio from '@/shared/ui/audio';
import Button from '@/shared/ui/button';
import Card from '@/shared/ui/card';
import Icons from '@/shared/ui/icons';
import Input from '@/shared/ui/input';
import Title from '@/shared/ui/title';
import type { ChatProxy } from '@/entities/chat';
import type { User, UserProxy } from '@/entities/user';
import { forwardSubtitle, forwardTitle } from '../../lib/composer';
import type { VoiceEvent } from '../../lib/voice-machine';
import type { ForwardMessages, MessageProxy } from '../../model/types';
import { VoiceButton } from '../voice-button';
import styles from './message-input-view.module.css';

type State<T> = { value: T; set: (value: T) => void };

export type MessageInputViewProps = {
  chat: ChatProxy | null;
  messageTextState: State<string>;
  sendMessage: () => void;
  clickUploadFiles: () => void;
  replyMessage: MessageProxy | null;
  editMessage: MessageProxy | null;
  /** a forward directed to this chat, or null */
  forwardMessages: ForwardMessages | null;
  highlightedMessages: MessageProxy[];
  getVoiceEvents: (event: VoiceEvent) => void;
  voiceRecord: RecorderState;
  deleteVoice: () => void;
  /** a recorded voice is held for listening */
  showVoice: boolean;
  /** the held voice could not be sent */
  voiceError?: boolean;
  tagUsers: { candidates: UserProxy[]; insert: (user: User) => void };
  dropContainerRef: (el: HTMLElement | null) => void;
  isFileDrag: boolean;
  cursorPosition: State<number>;
  /** ends answering, editing and the forward */
  closeHeader: () => void;
  /** where the caret goes after the composer changed the text itself (a mention) */
  caretRequest?: { at: number; key: number } | null;
  /** what went wrong with the edit or forward the header holds again */
  headerError?: { kind: 'edit' | 'forward'; text: string } | null;
};

const two = (n: number) => String(n).padStart(2, '0');

function header({ replyMessage, editMessage, forwardMessages }: Pick<MessageInputViewProps, 'replyMessage' | 'editMessage' | 'forwardMessages'>) {
  if (editMessage) return { icon: 'edit' as const, title: 'Редактировать', subtitle: editMessage.text, kind: 'edit' };
  if (replyMessage) return { icon: 'reply-black' as const, title: replyMessage.authorName, subtitle: replyMessage.text, kind: 'reply' };
  if (forwardMessages?.messages.length) {
    return {
      icon: 'forward-black' as const,
      title: forwardTitle(forwardMessages.messages),
      subtitle: forwardSubtitle(forwardMessages.messages),
      kind: 'forward',
    };
  }
  return null;
}

/** The composer: mention candidates, the answer/edit/forward header, and the row to write or record in. */
export function MessageInputView(props: MessageInputViewProps) {
  const {
    chat,
    messageTextState,
    sendMessage,
    clickUploadFiles,
    replyMessage,
    editMessage,
    forwardMessages,
    highlightedMessages,
    getVoiceEvents,
    voiceRecord,
    deleteVoice,
    showVoice,
    voiceError,
    tagUsers,
    dropContainerRef,
    isFileDrag,
    cursorPosition,
    closeHeader,
    caretRequest,
    headerError,
  } = props;
  const recording = voiceRecord.initRecording;
  const top = header({ replyMessage, editMessage, forwardMessages });
  const canSend = !!messageTextState.value || showVoice || !!forwardMessages;
  const candidates = chat?.is_group ? tagUsers.candidates : [];

  return (
    <div
      ref={dropContainerRef}
      className={cn(styles.composer, { [styles.deaf]: highlightedMessages.length > 0, [styles.drag]: isFileDrag })}
      data-testid="composer"
    >
      {candidates.length > 0 && (
        <div className={styles.candidates} data-testid="mention-candidates">
          {candidates.map((u) => (
            <Card
              key={u.id}
              size="m"
              img={u.avatar}
              name={u.full_name}
              title={u.full_name}
              subtitle={`@${u.nickname}`}
              onClick={() => tagUsers.insert(u)}
            />
          ))}
        </div>
      )}
      <AnimatePresence initial={false}>
        {top && (
          <motion.div
            key="header"
            className={styles.header}
            data-testid="composer-header"
            data-kind={top.kind}
            initial={{ height: 0, opacity: 0 }}
            animate={{ height: 'auto', opacity: 1 }}
            exit={{ height: 0, opacity: 0 }}
          >
            <span className={styles.headerIcon}>
              <Icons variant={top.icon} />
            </span>
            <div className={styles.headerTexts}>
              <Title variant="H4S" active data-testid="composer-header-title">
                {top.title}
              </Title>
              <Title variant="H4M" primary={false} data-testid="composer-header-subtitle">
                {top.subtitle}
              </Title>
              {headerError && headerError.kind === top.kind && (
                <Title variant="caption1M" color="red" role="alert" data-testid="composer-header-error">
                  {headerError.text}
                </Title>
              )}
            </div>
            <button type="button" className={styles.iconButton} aria-label="Закрыть" title="Закрыть" onClick={closeHeader}>
              <Icons variant="close" />
            </button>
          </motion.div>
        )}
      </AnimatePresence>
      <div className={styles.row}>
        {!recording && !showVoice && (
          <button type="button" className={styles.iconButton} aria-label="Прикрепить файл" title="Прикрепить файл" data-testid="attach" onClick={clickUploadFiles}>
            <Icons variant="attach-file" />
          </button>
        )}
        <div className={styles.area}>
          {recording ? (
            <div className={styles.recording} data-testid="voice-timer">
              <span className={styles.dot} />
              <Title variant="H4M">
                {two(voiceRecord.recordingMinutes)}:{two(voiceRecord.recordingSeconds)}
              </Title>
            </div>
          ) : showVoice && voiceRecord.audio ? (
            <div className={styles.voice} data-testid="voice-preview">
              <button type="button" className={styles.iconButton} aria-label="Удалить голосовое сообщение" title="Удалить голосовое сообщение" onClick={deleteVoice}>
                <Icons variant="delete" />
              </button>
              <div className={styles.voiceBody}>
                <div className={styles.player}>
                  <Audio.Voice url={voiceRecord.audio} name="Голосовое сообщение" authorName="" />
                </div>
                {voiceError && (
                  <Title variant="caption1M" color="red" textWrap data-testid="voice-error">
                    Не отправлено, попробуйте ещё раз
                  </Title>
                )}
              </div>
            </div>
          ) : (
            <Input.Textarea
              value={messageTextState.value}
              textChange={messageTextState.set}
              pressEnter={sendMessage}
              lineBreak
              placeholder="Написать сообщение..."
              focus
              focusTrigger={[candidates.length, replyMessage?.id, editMessage?.id, chat?.id]}
              visibleEmoji
              setCursorPosition={cursorPosition.set}
              caretRequest={caretRequest}
            />
          )}
        </div>
        <AnimatePresence mode="wait" initial={false}>
          {canSend ? (
            <motion.div key="send" initial={{ scale: 0.6 }} animate={{ scale: 1 }} exit={{ scale: 0.6 }} transition={{ duration: 0.05 }}>
              <Button.Circle radius={30} variant="secondary" aria-label="Отправить" data-testid="send" onClick={sendMessage}>
                <Icons variant="send" />
              </Button.Circle>
            </motion.div>
          ) : (
            <motion.div key="voice" initial={{ scale: 0.6 }} animate={{ scale: 1 }} exit={{ scale: 0.6 }} transition={{ duration: 0.05 }}>
              <VoiceButton getEvents={getVoiceEvents} initRecord={recording} />
            </motion.div>
          )}
        </AnimatePresence>
      </div>
    </div>
  );
}
