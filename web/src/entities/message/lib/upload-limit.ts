import { sizeConverter } from '@/shared/lib/helpers';
import type { FilesToSend, PickedFile } from '../model/types';

/** The largest file the backend takes, in bytes. */
export const MAX_UPLOAD_SIZE = 50 * 1024 * 1024;

/** The most files the backend takes in one request; more go in several. */
export const MAX_FILES_PER_REQUEST = 20;

/** A limit in the unit it is counted in (1024-based): 50 MiB reads "50 MiB", never "52.4 MB". */
export const limitText = (bytes: number = MAX_UPLOAD_SIZE): string => sizeConverter(bytes, false, 1).replace(/\.0 /, ' ');

/** A kind's files in the requests they go in, in order. */
export function batches<T>(list: T[], size: number = MAX_FILES_PER_REQUEST): T[][] {
  const out: T[][] = [];
  const step = Math.max(1, Math.floor(size));
  for (let i = 0; i < list.length; i += step) out.push(list.slice(i, i + step));
  return out;
}

/** The picked files the backend would refuse for their size. */
export function oversizedFiles(files: FilesToSend, limit = MAX_UPLOAD_SIZE): PickedFile[] {
  return [files.image, files.audio, files.video, files.document].flatMap((list) => (list ?? []).filter((f) => f.file.size > limit));
}
