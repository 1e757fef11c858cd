import { useState, type MouseEvent } from 'react';
import ContextMenu from '../context-menu';
import Icons from '../icons';
import type { DownloadSlot } from '../audio/types';

/**
 * The right-click save of a media item: its own one-row menu, or (inside a message bubble) the bubble's menu,
 * which gets the item's save through `onDownloadSlot`.
 */
export function useSaveMenu({
  own,
  title,
  fileType,
  save,
  onDownloadSlot,
}: {
  own: boolean;
  title: string;
  fileType: DownloadSlot['fileType'];
  save: () => void;
  onDownloadSlot?: (slot: DownloadSlot | null) => void;
}) {
  const [open, setOpen] = useState(false);
  const onContextMenu = (e: MouseEvent) => {
    e.preventDefault();
    if (own) setOpen((v) => !v);
    else onDownloadSlot?.({ fileType, callback: save });
  };
  const menu = own ? (
    <ContextMenu
      visible={open}
      clickAway={() => setOpen(false)}
      items={[
        {
          id: 'save',
          title,
          icon: <Icons variant="save" />,
          callback: () => {
            setOpen(false);
            if (fileType === 'images' || fileType === 'videos') onDownloadSlot?.(null);
            save();
          },
        },
      ]}
    />
  ) : null;
  return { onContextMenu, onMouseLeave: () => setOpen(false), menu };
}
