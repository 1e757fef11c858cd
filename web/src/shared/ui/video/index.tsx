import { type CSSProperties } from 'react';
import cn from 'classnames';
import Title from '../title';
import { useFetchMediaContent } from '@/shared/hooks/use-fetch-media-content';
import { sizeConverter } from '@/shared/lib/helpers';
import { useSave } from '../media/save';
import { useSaveMenu } from '../media/menu';
import { MediaOverlay } from '../media/overlay';
import type { DownloadSlot } from '../audio/types';
import VideoPlayerWithControls from './controls';
import styles from './video.module.css';

export type VideoProps = {
  url: string;
  name?: string;
  width?: CSSProperties['width'];
  height?: CSSProperties['height'];
  onClick?: () => void;
  borderRadius?: boolean;
  visibleDropdown?: boolean;
  onDownloadSlot?: (slot: DownloadSlot | null) => void;
};

/** A video that plays by itself without sound; a click hands over to the viewer. */
function Video({ url, name = '', width, height, onClick, borderRadius = true, visibleDropdown = true, onDownloadSlot }: VideoProps) {
  const { src, error } = useFetchMediaContent({ url, name, fileType: 'video' });
  const { progress, saving, save } = useSave({ url, name, toast: 'Видео сохранено', src });
  const menu = useSaveMenu({ own: visibleDropdown, title: 'Скачать видео', fileType: 'videos', save, onDownloadSlot });
  return (
    <div
      className={cn(styles.video, { [styles.rounded]: borderRadius })}
      style={{ width, height }}
      onClick={onClick}
      onContextMenu={menu.onContextMenu}
      onMouseLeave={menu.onMouseLeave}
      data-testid="video-item"
    >
      <video src={src || undefined} autoPlay muted playsInline onContextMenu={(e) => e.preventDefault()} />
      {/* a video whose bytes never came shows an empty frame */}
      <MediaOverlay waiting={!src && !!url && !error} saving={saving} progress={progress} />
      {menu.menu}
    </div>
  );
}

export type VideoListProps = {
  items: Array<{ id: number | string; url: string; name: string }>;
  videoClick?: (index: number) => void;
  visibleDropdown?: boolean;
  style?: CSSProperties;
  onDownloadSlot?: (slot: DownloadSlot | null) => void;
};

function VideoList({ items, videoClick, visibleDropdown = true, style, onDownloadSlot }: VideoListProps) {
  return (
    <div className={styles.list} style={style} data-testid="video-list">
      {items.map((item, i) => (
        <Video key={item.id} url={item.url} name={item.name} borderRadius={false} height={120} onClick={() => videoClick?.(i)} visibleDropdown={visibleDropdown} onDownloadSlot={onDownloadSlot} />
      ))}
    </div>
  );
}

export type VideoCardProps = { videoUrl?: string; previewUrl?: string; name: string; size: number };

/** A chosen or sent video as a row: a small thumbnail, the name and the size. */
function VideoCard({ videoUrl, previewUrl, name, size }: VideoCardProps) {
  const { src } = useFetchMediaContent({ url: videoUrl ?? '', name, fileType: 'video' });
  return (
    <div className={styles.card} data-testid="video-card">
      <div className={styles.thumb}>
        {src ? <video src={src} muted preload="metadata" /> : previewUrl ? <img src={previewUrl} alt="" /> : null}
      </div>
      <div className={styles.cardTexts}>
        <Title variant="H3M">{name}</Title>
        <Title variant="H4M" primary={false}>
          {sizeConverter(size)}
        </Title>
      </div>
    </div>
  );
}

export default Object.assign(Video, { List: VideoList, Card: VideoCard });
export { VideoPlayerWithControls };
