import { useEffect, useRef, type CSSProperties } from 'react';
import cn from 'classnames';
import Icons from '../icons';
import { useFetchMediaContent } from '@/shared/hooks/use-fetch-media-content';
import { useSave } from '../media/save';
import { useSaveMenu } from '../media/menu';
import { MediaOverlay } from '../media/overlay';
import { containedSize } from '../canvas/geometry';
import type { DownloadSlot } from '../audio/types';
import styles from './image.module.css';

export type ImageSize = { naturalWidth: number; naturalHeight: number; containedWidth: number; containedHeight: number };

export type ImageProps = {
  url: string;
  name?: string;
  width?: CSSProperties['width'];
  height?: CSSProperties['height'];
  maxWidth?: CSSProperties['maxWidth'];
  maxHeight?: CSSProperties['maxHeight'];
  objectFit?: 'cover' | 'contain';
  borderRadius?: boolean;
  onClick?: () => void;
  id?: number | string;
  remove?: (id: number | string) => void;
  visibleDropdown?: boolean;
  getSize?: (size: ImageSize) => void;
  onDownloadSlot?: (slot: DownloadSlot | null) => void;
};

/** The placeholder of a picture that has no bytes. */
export function PictureSign() {
  return (
    <div className={styles.sign} data-testid="image-placeholder">
      <Icons variant="gallery" size={70} color="#E2E9F0" />
    </div>
  );
}

function Image({
  url,
  name = '',
  width,
  height,
  maxWidth,
  maxHeight,
  objectFit = 'cover',
  borderRadius = true,
  onClick,
  id,
  remove,
  visibleDropdown = true,
  getSize,
  onDownloadSlot,
}: ImageProps) {
  const { src, error, isLoading } = useFetchMediaContent({ url, name, fileType: 'img' });
  const { progress, saving, save } = useSave({ url, name, toast: 'Фото сохранено', src });
  const menu = useSaveMenu({ own: visibleDropdown, title: 'Скачать фото', fileType: 'images', save, onDownloadSlot });
  const img = useRef<HTMLImageElement | null>(null);
  const getSizeRef = useRef(getSize);
  getSizeRef.current = getSize;
  const objectFitRef = useRef(objectFit);
  objectFitRef.current = objectFit;

  const report = () => {
    const el = img.current;
    if (!el || !el.naturalWidth || !getSizeRef.current) return;
    // a fitted picture is shown smaller than its box along one side
    const shown =
      objectFitRef.current === 'contain'
        ? containedSize({ width: el.naturalWidth, height: el.naturalHeight }, { width: el.clientWidth, height: el.clientHeight })
        : { width: el.clientWidth, height: el.clientWidth / (el.naturalWidth / el.naturalHeight) };
    getSizeRef.current({ naturalWidth: el.naturalWidth, naturalHeight: el.naturalHeight, containedWidth: shown.width, containedHeight: shown.height });
  };
  useEffect(() => {
    const el = img.current;
    if (!el || !getSize) return undefined;
    const observer = new ResizeObserver(report);
    observer.observe(el);
    return () => observer.disconnect();
  }, [src, !!getSize]);

  const loading = !src && isLoading;
  const failed = !url || (!src && !!error);
  return (
    <div
      className={cn(styles.image, { [styles.rounded]: borderRadius, [styles.clickable]: onClick, [styles.loading]: loading })}
      // a picture given its width keeps it while the bytes come: nothing around it moves
      style={{ width: loading && width === undefined ? 100 : width, height, maxWidth }}
      onClick={onClick}
      onContextMenu={menu.onContextMenu}
      onMouseLeave={menu.onMouseLeave}
      data-testid="image-item"
    >
      {failed ? (
        <PictureSign />
      ) : src ? (
        <img ref={img} src={src} alt={name} style={{ objectFit, maxHeight }} onLoad={report} onContextMenu={(e) => e.preventDefault()} draggable={false} />
      ) : null}
      <MediaOverlay waiting={!failed && !src} saving={saving} progress={progress} />
      {remove && (
        <button
          className={styles.remove}
          title="Удалить" aria-label="Удалить"
          onClick={(e) => {
            e.stopPropagation();
            if (id !== undefined && id !== null) remove(id);
          }}
        >
          <Icons variant="delete" size={18} />
        </button>
      )}
      {menu.menu}
    </div>
  );
}

export type ImageListProps = {
  items: Array<{ id: number | string; url: string; name: string }>;
  imgClick?: (index: number) => void;
  visibleDropdown?: boolean;
  style?: CSSProperties;
  onDownloadSlot?: (slot: DownloadSlot | null) => void;
};

function ImageList({ items, imgClick, visibleDropdown = true, style, onDownloadSlot }: ImageListProps) {
  return (
    <div className={styles.list} style={style} data-testid="image-list">
      {items.map((item, i) => (
        <Image
          key={item.id}
          url={item.url}
          name={item.name}
          borderRadius={false}
          height={120}
          width={160}
          onClick={() => imgClick?.(i)}
          visibleDropdown={visibleDropdown}
          onDownloadSlot={onDownloadSlot}
        />
      ))}
    </div>
  );
}

export default Object.assign(Image, { List: ImageList });
