import type { ReactNode } from 'react';
import Image from '@/shared/ui/image';
import Video from '@/shared/ui/video';
import Audio from '@/shared/ui/audio';
import Document from '@/shared/ui/document';
import type { DownloadSlot } from '@/shared/ui/audio/types';
import { appStore } from '@/entities/app';
import { chatService, type ChatProxy } from '@/entities/chat';
import { messageStore } from '../../model/store';
import { pictureBox, videoBox } from '../../lib/bubble';
import { withoutBidiControls as named } from '../../lib/links';
import type { File, MessageProxy } from '../../model/types';
import styles from './message-view.module.css';

/** The message's own files, else those of the message it forwards. */
export function filesOf(message: MessageProxy): File[] {
  if (message.files?.length) return message.files;
  return message.forwarded_from_message?.files ?? [];
}

/** Inside a bubble a media item's save is offered by the bubble's menu. */
const toMenu = (slot: DownloadSlot | null) => {
  const store = messageStore.getState().downloadFile;
  if (slot) store.set(slot);
  else store.clear();
};

const nothingSelected = () => !(messageStore.getState().highlightedMessages.value ?? []).length;

type MediaProps = { message: MessageProxy; info?: ReactNode; selected?: boolean };

/** One picture in a box of its final size from the start: its bytes arriving move nothing around it. */
function LonePicture({ file, onClick }: { file: File; onClick: () => void }) {
  const box = pictureBox(file);
  return (
    <div className={styles.pictureBox} style={{ width: box.width, height: box.height, aspectRatio: box.aspectRatio }} data-testid="picture-box">
      <Image url={file.url} name={named(file.name)} width="100%" height="100%" objectFit={box.fit} onClick={onClick} visibleDropdown={false} onDownloadSlot={toMenu} />
    </div>
  );
}

export function ImagesMessage({ message, info, selected }: MediaProps) {
  const items = filesOf(message).map((f) => ({ id: f.id, name: named(f.name), url: f.url, width: 'auto', height: '220px' }));
  const open = (startIndex: number) => {
    if (!nothingSelected()) return;
    appStore.getState().photoAndVideoFromSwiper.set({ message, type: 'img', startIndex, items });
  };
  return (
    <div className={styles.media} data-testid="message-images">
      {items.length > 1 ? (
        <Image.List items={items} imgClick={open} visibleDropdown={false} style={{ maxWidth: 360 }} onDownloadSlot={toMenu} />
      ) : items.length === 1 ? (
        <LonePicture file={filesOf(message)[0]} onClick={() => open(0)} />
      ) : null}
      {selected && <div className={styles.dimming} />}
      {info && <div className={styles.mediaInfo}>{info}</div>}
    </div>
  );
}

export function VideoMessage({ message, info, selected }: MediaProps) {
  const items = filesOf(message).map((f) => ({ id: f.id, name: named(f.name), url: f.url, height: 'auto' }));
  const open = (startIndex: number) => {
    if (!nothingSelected()) return;
    appStore.getState().photoAndVideoFromSwiper.set({ message, type: 'video', startIndex, items });
  };
  return (
    <div className={styles.media} data-testid="message-videos">
      {items.length > 1 ? (
        <Video.List items={items} videoClick={open} visibleDropdown={false} style={{ maxWidth: 360 }} onDownloadSlot={toMenu} />
      ) : items.length === 1 ? (
        <div className={styles.pictureBox} style={videoBox(filesOf(message)[0])} data-testid="video-box">
          <Video url={items[0].url} name={items[0].name} height="100%" width="100%" onClick={() => open(0)} visibleDropdown={false} onDownloadSlot={toMenu} />
        </div>
      ) : null}
      {selected && <div className={styles.dimming} />}
      {info && <div className={styles.mediaInfo}>{info}</div>}
    </div>
  );
}

export function AudioMessage({ message, chat, info }: MediaProps & { chat: ChatProxy }) {
  return (
    <div className={styles.column} data-testid="message-audios">
      {filesOf(message).map((f) => (
        <Audio key={f.id} url={f.url} name={named(f.name)} authorName={named(f.name)} description="неизвестно" id={f.id} chatId={chat.id} visibleDropdown={false} onDownloadSlot={toMenu} />
      ))}
      {info && <div className={styles.infoRow}>{info}</div>}
    </div>
  );
}

export function VoiceMessage({ message, chat, info }: MediaProps & { chat: ChatProxy }) {
  const file = filesOf(message)[0];
  if (!file) return null;
  const author = file.user_id != null ? chatService.getMemberNameByUserId(chat, file.user_id) : '';
  return (
    <div className={styles.voice} data-testid="message-voice">
      <Audio.Voice url={file.url} name={named(file.name)} authorName={author} date={file.created_at} onDownloadSlot={toMenu} />
      {info}
    </div>
  );
}

export function DocumentsMessage({ message, info }: { message: MessageProxy; info?: ReactNode }) {
  return (
    <div className={styles.column} data-testid="message-documents">
      {message.files?.map((f) => (
        <Document key={f.id} id={f.id} url={f.url} name={named(f.name)} extension={f.extension} size={f.size} disableDownload onDownloadSlot={toMenu} />
      ))}
      {info && <div className={styles.infoRow}>{info}</div>}
    </div>
  );
}
