import { useEffect, useRef, useState } from 'react';

/** A picture chosen from a file or taken with the camera: shown at once, its file kept for sending. */
export function usePicture() {
  const [picture, setPicture] = useState<{ preview: string; file: File } | null>(null);
  const input = useRef<HTMLInputElement | null>(null);
  const made = useRef<string | null>(null);
  useEffect(() => () => void (made.current && URL.revokeObjectURL(made.current)), []);
  const take = (file: File, preview?: string) => {
    if (made.current) URL.revokeObjectURL(made.current);
    made.current = preview ? null : URL.createObjectURL(file);
    setPicture({ preview: preview ?? made.current!, file });
  };
  return {
    picture,
    take,
    clear: () => setPicture(null),
    /** opens the system's file dialog */
    selectFile: () => input.current?.click(),
    inputProps: {
      ref: input,
      type: 'file' as const,
      accept: 'image/*',
      hidden: true,
      'data-testid': 'picture-file',
      onChange: (e: React.ChangeEvent<HTMLInputElement>) => {
        const file = e.target.files?.[0];
        e.target.value = '';
        if (file) take(file);
      },
    },
  };
}
