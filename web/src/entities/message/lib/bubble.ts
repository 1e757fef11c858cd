import { getEnding } from '@/shared/lib/helpers';
import type { ChatProxy } from '@/entities/chat';
import { messageDictionaries } from './constants';
import type { DownloadFile, File, Message } from '../model/types';

export const DELETED_TEXT = 'Сообщение удалено';

/** Seconds within which the viewer may still edit a message. */
export const EDIT_WINDOW_SECONDS = 86400;

export type TickState = 'sending' | 'error' | 'read' | 'sent' | null;

/** The icon at the end of a bubble: the clock, the error, or, for the viewer's messages, one or two ticks. */
export function tickOf(m: { sending?: boolean; sendingError?: boolean; isMy: boolean; users_have_read?: number[] | null }): TickState {
  if (m.sending) return 'sending';
  if (m.sendingError) return 'error';
  if (!m.isMy) return null;
  return m.users_have_read?.length ? 'read' : 'sent';
}

const countedNoun = (n: number, noun: string, deleted: boolean) => (deleted ? 'удалено' : n > 1 ? `${n} ${noun}` : noun);

/** The quote line of a reply header, by the quoted message's kind. */
export function replyHeaderLine(quoted: Pick<Message, 'type' | 'text' | 'files'>): string {
  const files = quoted.files ?? [];
  const n = files.length;
  const gone = !files[0]?.url;
  switch (quoted.type) {
    case 'text':
      return quoted.text;
    case 'images':
    case 'text-images':
      return countedNoun(n, 'фото', gone);
    case 'videos':
      return countedNoun(n, 'видео', gone);
    case 'documents':
      return countedNoun(n, getEnding(n, ['файл', 'файла', 'файлов']), gone);
    case 'voices':
      return 'голосовое сообщение';
    case 'audios':
      return 'аудио';
    default:
      return quoted.text;
  }
}

export type MenuItemId = 0 | 1 | 3 | 10 | 4 | 5 | 6 | 8 | 9;
export type MenuItem = { id: MenuItemId; title: string; icon: string };

export type MenuInput = {
  message: Pick<Message, 'type' | 'created_at' | 'users_have_read' | 'isMock'> & { isMy: boolean };
  chat: Pick<ChatProxy, 'is_group'> | null | undefined;
  /** the page's selected text when the menu opens */
  selectedText: string;
  /** the kind of file a media item of the bubble offered for download, if one did */
  downloadFileType: DownloadFile['fileType'] | null | undefined;
  /** milliseconds */
  now: number;
};

/** The rows of a message's menu, in their order; evaluated at every opening. */
export function MessageMenuActions({ message, chat, selectedText, downloadFileType, now }: MenuInput): MenuItem[] {
  const items: MenuItem[] = [];
  const ageSeconds = (now - new Date(message.created_at).getTime()) / 1000;
  // a placeholder has no server id yet: nothing the server must find by it
  const settled = !message.isMock;
  items.push({ id: 0, title: 'Ответить', icon: 'reply' });
  if (settled && message.isMy && ageSeconds <= EDIT_WINDOW_SECONDS) items.push({ id: 1, title: 'Изменить', icon: 'edit' });
  if (message.type === 'text') items.push({ id: 3, title: 'Копировать текст', icon: 'copy' });
  if (selectedText && !downloadFileType) items.push({ id: 10, title: 'Копировать выделенное', icon: 'copy' });
  if (settled) items.push({ id: 4, title: 'Переслать', icon: 'redirect' });
  if (settled && message.isMy) items.push({ id: 5, title: 'Удалить', icon: 'delete' });
  items.push({ id: 6, title: 'Выделить', icon: 'check-circle' });
  if (downloadFileType) items.push({ id: 8, title: `Скачать ${messageDictionaries.mediaContent[downloadFileType]}`, icon: 'save' });
  const readers = message.users_have_read?.length ?? 0;
  if (chat?.is_group && readers) {
    items.push({ id: 9, title: `${readers} ${getEnding(readers, ['просмотр', 'просмотра', 'просмотров'])}`, icon: 'double-check' });
  }
  return items;
}

/** The widest a lone picture of a bubble is shown. */
export const PICTURE_MAX_WIDTH = 400;
/** A lone picture's box while its size is unknown: the picture is fitted into it. */
export const PICTURE_BOX = { width: 260, height: 220 } as const;
/** Narrower than this the time over a picture would cover most of it. */
const PICTURE_MIN_WIDTH = 140;

export type PictureBox = { width: string; height?: string; aspectRatio?: string; fit: 'cover' | 'contain' };

/**
 * The box of a lone picture, known before its bytes come, so that loading moves nothing: from its size when
 * the server gives it (at most 400 px wide and half the window high, no wider than the picture itself), else
 * a fixed box the picture is fitted into.
 */
export function pictureBox(file: Pick<File, 'width' | 'height'> | undefined): PictureBox {
  const w = Number(file?.width);
  const h = Number(file?.height);
  if (!(w > 0 && h > 0 && Number.isFinite(w) && Number.isFinite(h))) {
    return { width: `${PICTURE_BOX.width}px`, height: `${PICTURE_BOX.height}px`, fit: 'contain' };
  }
  const ratio = w / h;
  const widest = `min(${PICTURE_MAX_WIDTH}px, ${Math.round(w)}px, calc(50vh * ${ratio.toFixed(4)}))`;
  return { width: `max(${PICTURE_MIN_WIDTH}px, ${widest})`, aspectRatio: `${Math.round(w)} / ${Math.round(h)}`, fit: 'cover' };
}

/** The widest a lone video of a bubble is shown, and its box while its size is unknown. */
export const VIDEO_BOX = { width: 250, height: 188 } as const;

/** The box of a lone video: its own proportions when the server gives its size, else a fixed box it is fitted into. */
export function videoBox(file: Pick<File, 'width' | 'height'> | undefined): { width: string; height?: string; aspectRatio?: string } {
  const w = Number(file?.width);
  const h = Number(file?.height);
  if (!(w > 0 && h > 0 && Number.isFinite(w) && Number.isFinite(h))) return { width: `${VIDEO_BOX.width}px`, height: `${VIDEO_BOX.height}px` };
  return { width: `${VIDEO_BOX.width}px`, aspectRatio: `${Math.round(w)} / ${Math.round(h)}` };
}
