export const FileTypes = {
  img: 'img',
  video: 'video',
  audio: 'audio',
  document: 'document',
  json: 'json',
} as const;
export type FileType = (typeof FileTypes)[keyof typeof FileTypes];

export type BaseDir = 'document' | 'download';

/** A name reduced to a file directly inside its folder, or null when nothing usable is left. */
export function plainFileName(name: string | null | undefined): string | null {
  if (!name) return null;
  // control characters too: the host refuses a path holding one ("a\u0000b.txt" would name "a")
  // eslint-disable-next-line no-control-regex
  const plain = name.replace(/[/\\:\u0000-\u001f\u007f]/g, '');
  if (plain === '' || plain === '.' || plain === '..') return null;
  return plain;
}

/** Name of a cached copy: the file's address followed by its name. */
export function cacheFileName(url: string, name: string): string | null {
  return plainFileName(url + name);
}

export const MIB = 1048576;
/** Pictures smaller than this stay in memory only. */
export const SMALL_PICTURE_BYTES = 6291456;
