import { useRef, type ChangeEvent } from 'react';

/** A hidden one-image file chooser: `open()` shows the system dialog, `input` is rendered by the screen. */
export function useImagePicker(onPick: (file: File) => void) {
  const ref = useRef<HTMLInputElement>(null);
  const pick = useRef(onPick);
  pick.current = onPick;
  const onChange = (e: ChangeEvent<HTMLInputElement>) => {
    const file = e.target.files?.[0];
    e.target.value = ''; // the same file may be chosen again
    if (file && file.type.startsWith('image/')) pick.current(file);
  };
  const input = <input ref={ref} type="file" accept="image/*" hidden onChange={onChange} data-testid="image-picker" />;
  return { open: () => ref.current?.click(), input };
}
