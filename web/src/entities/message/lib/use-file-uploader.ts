import { useCallback, useEffect, useRef, useState } from 'react';
import type { FilesToSend, FilesToSendKind, PickedFile } from '../model/types';

export type FileUploaderResult = { type: 'all' | 'image'; files: PickedFile[]; sortByAccept?: FilesToSend };
export type FileUploaderOptions = {
  accept?: 'all' | 'image';
  multiple?: boolean;
  onAfterUploading?: (result: FileUploaderResult) => void;
  /** files are being dragged over the drop container (true) or no longer (false) */
  onDragState?: (dragging: boolean) => void;
};

/** The list a file goes to, by the first part of its media type; none for unknown types. */
export function kindOfFile(mime: string): FilesToSendKind | null {
  const major = mime.split('/')[0];
  if (major === 'image' || major === 'audio' || major === 'video') return major;
  if (major === 'text' || major === 'application') return 'document';
  return null;
}

export function sortByKind(items: PickedFile[]): FilesToSend {
  const sorted: Required<FilesToSend> = { image: [], audio: [], video: [], document: [] };
  for (const item of items) {
    const kind = kindOfFile(item.file.type);
    if (kind) sorted[kind].push(item);
  }
  return sorted;
}

// Ids of picked files are unique for the whole page: items of several batches share one dialog.
let lastId = 0;
const nextId = () => ++lastId;

/** Every in-memory address an item holds. */
export function releaseItem(item: PickedFile): void {
  for (const url of [item.fileUrl, item.previewUrl, item.album?.coverUrl]) {
    if (typeof url === 'string' && url.startsWith('blob:')) URL.revokeObjectURL(url);
  }
}

const emptyAlbum = () => ({ coverUrl: '', artist: '', name: '', title: '', year: '' });

/** The tags of an audio file; empty fields where it has none. */
async function readAlbum(file: globalThis.File): Promise<NonNullable<PickedFile['album']>> {
  try {
    const { default: reader } = await import('jsmediatags/dist/jsmediatags.min.js');
    const tag = await new Promise<import('jsmediatags/dist/jsmediatags.min.js').MediaTags>((resolve, reject) =>
      reader.read(file, { onSuccess: resolve, onError: reject }),
    );
    const t = tag.tags ?? {};
    const picture = t.picture;
    const coverUrl = picture?.data?.length
      ? URL.createObjectURL(new Blob([new Uint8Array(picture.data)], { type: picture.format || 'image/jpeg' }))
      : '';
    return { coverUrl, artist: t.artist ?? '', name: t.album ?? '', title: t.title ?? '', year: t.year ?? '' };
  } catch {
    return emptyAlbum();
  }
}

/** How long a video may take to give its first picture before it goes without one. */
export const VIDEO_PREVIEW_TIMEOUT = 5000;

/** A JPEG of the video's frame at 0.1 s, at the video's own size; empty when none can be had in time. */
export function videoPreview(url: string, timeout = VIDEO_PREVIEW_TIMEOUT): Promise<string> {
  return new Promise((resolve) => {
    const video = document.createElement('video');
    let done = false;
    let seekTimer: ReturnType<typeof setTimeout> | undefined;
    const finish = (result: string) => {
      if (done) return;
      done = true;
      clearTimeout(limit);
      clearTimeout(seekTimer);
      video.removeAttribute('src');
      video.load();
      resolve(result);
    };
    const limit = setTimeout(() => finish(''), timeout);
    video.muted = true;
    video.preload = 'auto';
    video.onerror = () => finish('');
    video.onloadedmetadata = () => {
      if (!(video.duration >= 0.1)) return finish('');
      seekTimer = setTimeout(() => (video.currentTime = 0.1), 200);
    };
    video.onseeked = () => {
      try {
        const canvas = document.createElement('canvas');
        canvas.width = video.videoWidth;
        canvas.height = video.videoHeight;
        const ctx = canvas.getContext('2d');
        if (!ctx || !canvas.width || !canvas.height) return finish('');
        ctx.drawImage(video, 0, 0, canvas.width, canvas.height);
        canvas.toBlob((blob) => finish(blob ? URL.createObjectURL(blob) : ''), 'image/jpeg', 0.75);
      } catch {
        finish('');
      }
    };
    video.src = url;
  });
}

async function itemOf(file: globalThis.File, id: number, withExtras: boolean): Promise<PickedFile> {
  const item: PickedFile = { id, file, fileUrl: URL.createObjectURL(file), name: file.name, size: file.size };
  if (!withExtras) return item;
  const kind = kindOfFile(file.type);
  if (kind === 'audio') item.album = await readAlbum(file);
  if (kind === 'video') item.previewUrl = await videoPreview(item.fileUrl);
  return item;
}

/**
 * The one way screens take files: picked in the file dialog (`open`), dropped on the element of
 * `dropContainerRef`, or pasted into the window once `copyFromClipboard` was called. Each batch
 * becomes items with in-memory addresses, for "all" also sorted by kind.
 */
export function useFileUploader({ accept = 'all', multiple = false, onAfterUploading, onDragState }: FileUploaderOptions = {}) {
  const [files, setFiles] = useState<PickedFile[]>([]);
  const [sortByAccept, setSorted] = useState<FilesToSend>({});
  const [isLoading, setLoading] = useState(false);
  const [element, setElement] = useState<HTMLElement | null>(null);
  const [pasting, setPasting] = useState(false);
  const after = useRef(onAfterUploading);
  after.current = onAfterUploading;
  const dragState = useRef(onDragState);
  dragState.current = onDragState;
  const mounted = useRef(true);
  // every item this chooser made and has not let go of yet
  const owned = useRef(new Set<PickedFile>());
  const busy = useRef(0);

  useEffect(() => {
    mounted.current = true;
    const held = owned.current;
    return () => {
      mounted.current = false;
      held.forEach(releaseItem);
      held.clear();
    };
  }, []);

  const take = useCallback(
    async (list: FileList | globalThis.File[] | null | undefined) => {
      const picked = Array.from(list ?? []);
      if (!picked.length) return;
      busy.current += 1;
      setLoading(true);
      try {
        const items =
          accept === 'image'
            ? await Promise.all(picked.map((f, i) => itemOf(f, i, false)))
            : await Promise.all(picked.map((f) => itemOf(f, nextId(), true)));
        if (!mounted.current) {
          items.forEach(releaseItem);
          return;
        }
        items.forEach((i) => owned.current.add(i));
        const sorted = accept === 'all' ? sortByKind(items) : undefined;
        setFiles(items);
        if (sorted) setSorted(sorted);
        after.current?.({ type: accept, files: items, sortByAccept: sorted });
      } finally {
        busy.current -= 1;
        if (mounted.current && !busy.current) setLoading(false);
      }
    },
    [accept],
  );

  const open = useCallback(() => {
    if (busy.current) return;
    const input = document.createElement('input');
    input.type = 'file';
    input.multiple = multiple;
    if (accept === 'image') input.accept = 'image/*';
    input.style.display = 'none';
    input.onchange = () => {
      void take(input.files);
      input.remove();
    };
    input.oncancel = () => input.remove();
    document.body.appendChild(input);
    input.click();
  }, [accept, multiple, take]);

  useEffect(() => {
    if (!element) return;
    const over = (e: DragEvent) => {
      e.preventDefault();
      dragState.current?.(true);
    };
    const leave = (e: DragEvent) => {
      // moving between the container's own children is no leaving
      if (e.relatedTarget instanceof Node && element.contains(e.relatedTarget)) return;
      dragState.current?.(false);
    };
    const drop = (e: DragEvent) => {
      e.preventDefault();
      dragState.current?.(false);
      void take(e.dataTransfer?.files);
    };
    element.addEventListener('dragenter', over);
    element.addEventListener('dragover', over);
    element.addEventListener('dragleave', leave);
    element.addEventListener('drop', drop);
    return () => {
      element.removeEventListener('dragenter', over);
      element.removeEventListener('dragover', over);
      element.removeEventListener('dragleave', leave);
      element.removeEventListener('drop', drop);
    };
  }, [element, take]);

  // one listener per chooser however often it is asked for, gone with the chooser
  useEffect(() => {
    if (!pasting) return;
    const paste = (e: ClipboardEvent) => {
      const list = e.clipboardData?.files;
      if (!list?.length) return;
      e.preventDefault();
      void take(list);
    };
    window.addEventListener('paste', paste);
    return () => window.removeEventListener('paste', paste);
  }, [pasting, take]);
  const copyFromClipboard = useCallback(() => setPasting(true), []);

  const clear = useCallback(() => {
    owned.current.forEach(releaseItem);
    owned.current.clear();
    setFiles([]);
    setSorted({});
  }, []);

  return { open, dropContainerRef: setElement, copyFromClipboard, files, sortByAccept, isLoading, clear, take };
}
