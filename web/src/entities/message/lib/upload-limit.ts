import type { FilesToSend, PickedFile } from '../model/types';

/** The largest file the backend takes, in bytes. */
export const MAX_UPLOAD_SIZE = 50 * 1024 * 1024;

/** The picked files the backend would refuse for their size. */
export function oversizedFiles(files: FilesToSend, limit = MAX_UPLOAD_SIZE): PickedFile[] {
  return [files.image, files.audio, files.video, files.document].flatMap((list) => (list ?? []).filter((f) => f.file.size > limit));
}
