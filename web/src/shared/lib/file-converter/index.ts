import type { FileType } from '@/shared/hooks/use-fs';

const MIME: Partial<Record<FileType, string>> = { audio: 'audio/ogg', video: 'video/mp4', img: 'image/jpeg' };

export const fileConverter = {
  /** An object address of the bytes, typed by the kind of file. */
  arrayBufferToBlobLocalPath(bytes: ArrayBuffer, kind: FileType): string {
    const type = MIME[kind];
    return URL.createObjectURL(new Blob([bytes], type ? { type } : undefined));
  },
  blobLocalPath(blob: Blob): string {
    return URL.createObjectURL(blob);
  },
};
