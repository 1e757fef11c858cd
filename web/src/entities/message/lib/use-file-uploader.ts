import { useCallback, useEffect, useRef, useState } from 'react';
import { getRandomInt } from '@/shared/lib/helpers';
import type { FilesToSend, FilesToSendKind, PickedFile } from '../model/types';

export type FileUploaderResult = { type: 'all' | 'image'; files: PickedFile[]; sortByAccept?: FilesToSend };
export type FileUploaderOptions = {
  accept?: 'all' | 'image';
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

function itemOf(file: globalThis.File, id: number): PickedFile {
  return { id, file, fileUrl: URL.createObjectURL(file), name: file.name, size: file.size };
}

/**
 * Takes files dropped on an element: the element keeps the page from opening them, and each drop
 * becomes one batch of items with in-memory addresses, sorted by kind for "all".
 */
export function useFileUploader({ accept = 'all', onAfterUploading, onDragState }: FileUploaderOptions = {}) {
  const [files, setFiles] = useState<PickedFile[]>([]);
  const [sortByAccept, setSorted] = useState<FilesToSend>({});
  const [element, setElement] = useState<HTMLElement | null>(null);
  const after = useRef(onAfterUploading);
  after.current = onAfterUploading;
  const dragState = useRef(onDragState);
  dragState.current = onDragState;

  const take = useCallback(
    (list: FileList | globalThis.File[] | null | undefined) => {
      const picked = Array.from(list ?? []);
      if (!picked.length) return;
      const items =
        accept === 'image'
          ? picked.map((f, i) => itemOf(f, i))
          : picked.map((f) => itemOf(f, getRandomInt(1000)));
      const sorted = accept === 'all' ? sortByKind(items) : undefined;
      setFiles(items);
      if (sorted) setSorted(sorted);
      after.current?.({ type: accept, files: items, sortByAccept: sorted });
    },
    [accept],
  );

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
      take(e.dataTransfer?.files);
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

  const clear = useCallback(() => {
    setFiles((current) => {
      current.forEach((f) => URL.revokeObjectURL(f.fileUrl));
      return [];
    });
    setSorted({});
  }, []);

  return { dropContainerRef: setElement, files, sortByAccept, clear, take };
}
