import type { ServerResponse } from 'node:http';
import type { Db, FileKind, FileRec } from '../db.ts';
import type { UploadedFile } from '../http.ts';

// Uploaded files are kept in memory and served back under their path. They are never served as a page of this
// origin (which also serves the web client): only media and PDF keep their type, everything else is plain bytes.

const SAFE_TYPES = /^(image\/(png|jpeg|gif|webp|bmp)|audio\/[\w.+-]+|video\/[\w.+-]+|application\/pdf|text\/plain)(;.*)?$/i;

export function cleanName(name: string): string {
  const base = name.split(/[\\/]/).pop() ?? '';
  // eslint-disable-next-line no-control-regex
  const cleaned = base.replace(/[\u0000-\u001f\u007f]/g, '').trim().slice(0, 200);
  return cleaned || 'file';
}

export function extensionOf(name: string): string {
  const m = /\.([A-Za-z0-9]{1,10})$/.exec(name);
  return m ? m[1].toLowerCase() : '';
}

export function storeUpload(db: Db, file: UploadedFile, kind: FileKind | 'avatar', userId: number, chatId: number | null): FileRec {
  const name = cleanName(file.filename);
  return db.addFile({ name, extension: extensionOf(name), kind, user_id: userId, chat_id: chatId }, { bytes: file.data, mime: file.mime });
}

export function serveBlob(db: Db, path: string, res: ServerResponse): boolean {
  const blob = db.blobs.get(path);
  if (!blob) return false;
  res.writeHead(200, {
    'content-type': SAFE_TYPES.test(blob.mime) ? blob.mime : 'application/octet-stream',
    'content-length': blob.bytes.length,
    'x-content-type-options': 'nosniff',
    'content-security-policy': 'sandbox',
    'cache-control': 'private, max-age=86400',
  });
  res.end(blob.bytes);
  return true;
}
