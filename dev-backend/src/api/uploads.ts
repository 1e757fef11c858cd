import type { ServerResponse } from 'node:http';
import type { Db, FileKind, FileRec } from '../db.ts';
import type { UploadedFile } from '../http.ts';

// Uploaded files are kept in memory and served back under their path. They are never served as a page of this
// origin (which also serves the web client): only media and PDF keep their type, everything else is plain bytes.

const SAFE_TYPES = /^(image\/(png|jpeg|gif|webp|bmp)|audio\/[\w.+-]+|video\/[\w.+-]+|application\/pdf|text\/plain)(;.*)?$/i;

/**
 * The stored name: the name as picked, without control characters. It names the file only (the
 * stored path is made of the id), so a "/" or "\" in it reaches no folder.
 */
export function cleanName(name: string): string {
  // eslint-disable-next-line no-control-regex
  const cleaned = name.replace(/[\u0000-\u001f\u007f]/g, '').trim().slice(0, 200);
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

/** One byte range of `size` bytes from a Range header ("bytes=a-b", "bytes=a-", "bytes=-n"); null when unusable. */
export function byteRange(header: string | undefined, size: number): { start: number; end: number } | null | 'unsatisfiable' {
  const m = header ? /^bytes=(\d*)-(\d*)$/.exec(header.trim()) : null;
  if (!m || (m[1] === '' && m[2] === '')) return null;
  let start: number;
  let end: number;
  if (m[1] === '') {
    start = Math.max(0, size - Number(m[2]));
    end = size - 1;
  } else {
    start = Number(m[1]);
    end = m[2] === '' ? size - 1 : Math.min(Number(m[2]), size - 1);
  }
  if (start >= size || start > end) return 'unsatisfiable';
  return { start, end };
}

export function serveBlob(db: Db, path: string, res: ServerResponse, rangeHeader?: string): boolean {
  const blob = db.blobs.get(path);
  if (!blob) return false;
  const size = blob.bytes.length;
  const headers = {
    'content-type': SAFE_TYPES.test(blob.mime) ? blob.mime : 'application/octet-stream',
    'x-content-type-options': 'nosniff',
    'content-security-policy': 'sandbox',
    'cache-control': 'private, max-age=86400',
    'accept-ranges': 'bytes',
  };
  // players seek by asking for parts of a file
  const range = byteRange(rangeHeader, size);
  if (range === 'unsatisfiable') {
    res.writeHead(416, { ...headers, 'content-range': `bytes */${size}` }).end();
    return true;
  }
  if (range) {
    res.writeHead(206, { ...headers, 'content-range': `bytes ${range.start}-${range.end}/${size}`, 'content-length': range.end - range.start + 1 });
    res.end(blob.bytes.subarray(range.start, range.end + 1));
    return true;
  }
  res.writeHead(200, { ...headers, 'content-length': size });
  res.end(blob.bytes);
  return true;
}
