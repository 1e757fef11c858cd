import { useCallback, useRef, useState } from 'react';
import { axiosClient } from '@/shared/lib/axios-client';
import { Fs, Path, hostIsRunning } from '@/shared/lib/host';
import { fs, plainFileName } from '@/shared/hooks/use-fs';
import { NotificationStore } from '../notification/store';

const FOLDER = 'Tolvek';
const RECORD_KEY = 'saved_downloads';

/** "name.ext" → "name (n).ext"; a name without an extension takes the number at its end. */
export function numberedName(name: string, n: number): string {
  if (n === 0) return name;
  const dot = name.lastIndexOf('.');
  return dot > 0 ? `${name.slice(0, dot)} (${n})${name.slice(dot)}` : `${name} (${n})`;
}

// which server file each saved path holds, so a second save of the same file makes no second copy
function readRecord(): Record<string, string> {
  try {
    const v = JSON.parse(localStorage.getItem(RECORD_KEY) ?? '{}');
    return v && typeof v === 'object' && !Array.isArray(v) ? v : {};
  } catch {
    return {};
  }
}
function remember(path: string, url: string) {
  const record = readRecord();
  record[path] = url;
  try {
    localStorage.setItem(RECORD_KEY, JSON.stringify(record));
  } catch {
    /* storage full: the next save of this file gets a numbered name */
  }
}

// names chosen in this page whose downloads have not finished yet
const reserved = new Map<string, string>();
let choosing: Promise<unknown> = Promise.resolve();

/**
 * The name under which `url` is saved in the Downloads folder: its own name while that is free or holds this very
 * file, else the first free "name (n).ext". Another file is never written over, nor taken for this one.
 */
export function chooseDownloadName(url: string, name: string): Promise<{ fileName: string; path: string } | null> {
  const plain = plainFileName(name);
  if (!plain) return Promise.resolve(null);
  const run = async () => {
    const dir = await Path.join(await Path.downloadDir(), FOLDER);
    const record = readRecord();
    for (let n = 0; n < 10000; n++) {
      const fileName = numberedName(plain, n);
      const path = await Path.join(dir, fileName);
      const holder = reserved.get(path);
      if (holder !== undefined) {
        if (holder === url) return { fileName, path };
        continue;
      }
      if (!(await Fs.exists(path)) || record[path] === url) {
        reserved.set(path, url);
        return { fileName, path };
      }
    }
    return null;
  };
  const next = choosing.then(run, run);
  choosing = next.catch(() => {});
  return next;
}

/** In a browser tab the browser itself saves the file, with its own download bar. */
async function browserSave(url: string, name: string, blobUrl?: string) {
  let href = blobUrl && blobUrl.startsWith('blob:') ? blobUrl : '';
  let made = '';
  if (!href) {
    const res = await axiosClient.get<Blob>(url, { responseType: 'blob' });
    made = href = URL.createObjectURL(res.data);
  }
  const a = document.createElement('a');
  a.href = href;
  a.download = plainFileName(name) ?? 'file';
  document.body.appendChild(a);
  a.click();
  a.remove();
  if (made) setTimeout(() => URL.revokeObjectURL(made), 60_000);
}

export type SaveOptions = {
  url: string;
  name: string;
  /** the save toast's title; none for saves that show no toast */
  toast?: string;
  /** the address the item already shows, reused by a browser save */
  src?: string;
};

/**
 * Saves a media file into the Downloads folder with progress. The toast comes only once the host has finished
 * writing the file; in a browser the browser saves and shows its own progress.
 */
export async function saveFile({ url, name, toast, src }: SaveOptions, onProgress?: (percent: number) => void): Promise<boolean> {
  if (!url) return false;
  if (!hostIsRunning()) {
    await browserSave(url, name, src).catch((e) => console.error('saving failed', e));
    return false;
  }
  const target = await chooseDownloadName(url, name).catch(() => null);
  if (!target) return false;
  let done: boolean | null = null;
  try {
    done = await new Promise<boolean | null>((resolve) => {
      let settled = false;
      // a second save of a file that is still arriving finishes when the first one does
      const report = (p: number) => {
        if (p >= 100) {
          if (!settled && waiting) {
            settled = true;
            resolve(true);
          }
          return;
        }
        onProgress?.(p);
      };
      let waiting = false;
      fs.downLoadAndSave({ url, fileName: target.fileName, baseDir: 'download', progressCallback: report }).then((r) => {
        if (r === null) waiting = true; // joined a running download, or no session
        else if (!settled) {
          settled = true;
          resolve(r);
        }
      });
    });
  } finally {
    reserved.delete(target.path);
  }
  onProgress?.(done ? 100 : 0);
  if (!done) return false;
  remember(target.path, url);
  if (toast) NotificationStore.getState().setNotifications({ title: toast, system: true, status: 'success' });
  return true;
}

/** An item's save: its progress in percent (0 when idle) and the action that starts it. */
export function useSave(options: SaveOptions) {
  const [progress, setProgress] = useState(0);
  const ref = useRef(options);
  ref.current = options;
  const save = useCallback(() => {
    void saveFile(ref.current, setProgress).finally(() => setProgress(0));
  }, []);
  return { progress, saving: progress > 0 && progress < 100, save };
}
