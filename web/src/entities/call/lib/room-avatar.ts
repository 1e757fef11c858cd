import { useEffect, useState } from 'react';
import { axiosClient } from '@/shared/lib/axios-client';

/** Pictures above this size are not handed to the room: the address would be too long to pass around. */
export const ROOM_AVATAR_MAX_BYTES = 512 * 1024;

const asDataUrl = (blob: Blob) =>
  new Promise<string>((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result));
    reader.onerror = () => reject(reader.error);
    reader.readAsDataURL(blob);
  });

/**
 * The viewer's picture as the conference room can show it. The backend gives avatars only with the bearer
 * token, which the conference server's page neither has nor may have: the room gets the picture's bytes as a
 * data address instead. "" while loading, without a picture or when it cannot be had.
 */
export function useRoomAvatar(url: string | undefined): string | null {
  const [avatar, setAvatar] = useState<string | null>(url ? null : '');
  useEffect(() => {
    if (!url) {
      setAvatar('');
      return undefined;
    }
    if (url.startsWith('data:')) {
      setAvatar(url);
      return undefined;
    }
    let live = true;
    setAvatar(null);
    axiosClient
      .get<Blob>(url, { responseType: 'blob' })
      .then((res) => {
        const blob = res.data;
        if (!(blob instanceof Blob) || !blob.type.startsWith('image/') || blob.size > ROOM_AVATAR_MAX_BYTES) return '';
        return asDataUrl(blob);
      })
      .catch(() => '')
      .then((value) => live && setAvatar(value));
    return () => {
      live = false;
    };
  }, [url]);
  return avatar;
}
