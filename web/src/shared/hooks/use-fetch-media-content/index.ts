import { useCallback, useEffect, useRef, useState } from 'react';
import { useLazyGetFile } from '@/shared/lib/media-fetch';
import { axios } from '@/shared/lib/axios-client';
import { cacheFileName, fs, SMALL_PICTURE_BYTES, type FileType } from '@/shared/hooks/use-fs';
import { holdObjectUrl, isDirect, knownSrc, objectUrls, shownUrls } from './held';

export interface FetchMediaOptions {
  url: string;
  name?: string | null;
  fileType: FileType;
}

const cacheTarget = (url: string, name: string, fileType: FileType) => {
  const fileName = cacheFileName(url, name);
  return fileName ? ({ fileName, baseDir: 'document', folder: 'cache', fileType } as const) : null;
};

/**
 * The address to show a media file from: the disk copy when the host holds one, else the bytes
 * fetched with the bearer token (and, inside the host, a copy kept for the next view).
 */
export function useFetchMediaContent({ url, name, fileType }: FetchMediaOptions) {
  // a picture already shown elsewhere (every card with the same avatar) is drawn at once, with no
  // empty first frame; the effects below still hold its bytes for this view
  const [src, setSrc] = useState(() => knownSrc(url));
  const [enable, query] = useLazyGetFile<ArrayBuffer>(url, 'arraybuffer', shownUrls.has(url));
  const enableRef = useRef(enable);
  enableRef.current = enable;

  useEffect(() => {
    let live = true;
    setSrc(knownSrc(url));
    if (!url || isDirect(url)) return undefined;
    const target = name ? cacheTarget(url, name, fileType) : null;
    (target ? fs.getFileUrl(target) : Promise.resolve(null))
      .catch(() => null)
      .then((local) => {
        if (!live) return;
        if (local) setSrc(local);
        else enableRef.current();
      });
    return () => {
      live = false;
    };
  }, [url, name, fileType]);

  const bytes = query.data;
  useEffect(() => {
    if (!bytes || !url || isDirect(url)) return undefined;
    let release: (() => void) | null = null;
    const show = () => {
      const held = holdObjectUrl(bytes, fileType, url);
      release = held.release;
      setSrc(held.url);
    };
    // a new address is made in a task of its own: a page of new cards does not make all of
    // theirs in the frame that draws the page
    const timer = objectUrls.has(bytes) ? (show(), undefined) : setTimeout(show, 0);
    const small = fileType === 'img' && bytes.byteLength < SMALL_PICTURE_BYTES;
    const target = name ? cacheTarget(url, name, fileType) : null;
    if (!small && target) void fs.downLoadAndSave({ ...target, url });
    return () => {
      clearTimeout(timer);
      release?.();
    };
    // the bytes decide; url, name and kind came with them
    // (a new url starts over in the effect above)
  }, [bytes]);

  const getFileBlob = useCallback(async (): Promise<Blob | null> => {
    if (!src) return null;
    // XHR, not fetch: the host's own schemes do not answer fetch() in this engine
    const res = await axios.get<Blob>(src, { responseType: 'blob' });
    return res.data;
  }, [src]);

  return { src, getFileBlob, error: query.error, isLoading: query.isFetching };
}

