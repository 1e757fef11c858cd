import Title from '../title';
import Icons from '../icons';
import LoadingIndicator from '../loading-indicator';
import { momentLocalZone, sizeConverter } from '@/shared/lib/helpers';
import { useSave } from '../media/save';
import { useSaveMenu } from '../media/menu';
import type { DownloadSlot } from '../audio/types';
import styles from './document.module.css';

export type DocumentProps = {
  url: string;
  name: string;
  size?: number;
  extension?: string;
  date?: string;
  id?: number | string;
  disableDownload?: boolean;
  onDownloadSlot?: (slot: DownloadSlot | null) => void;
};

/** A document row: its sign (or the save indicator), the name, size and date. */
function Document({ url, name, size = 0, extension, date, disableDownload = true, onDownloadSlot }: DocumentProps) {
  const { progress, saving, save } = useSave({ url, name, toast: 'Файл сохранен' });
  const menu = useSaveMenu({ own: !disableDownload, title: 'Скачать файл', fileType: 'documents', save, onDownloadSlot });
  return (
    <div className={styles.document} onContextMenu={menu.onContextMenu} onMouseLeave={menu.onMouseLeave} data-testid="document-item">
      <div className={styles.square}>
        {!url ? (
          <Icons variant="block" color="#FFFFFF" />
        ) : saving ? (
          <span data-testid="save-progress" data-progress={progress}>
            <LoadingIndicator.Downloaded size={30} primary={false} />
          </span>
        ) : (
          <Icons.Document variant={extension} color="#FFFFFF" />
        )}
      </div>
      <div className={styles.texts}>
        <Title variant="H4M">{name}</Title>
        <div className={styles.meta}>
          <Title variant="Body14" primary={false} width="auto">
            {size === 0 ? '0kb' : sizeConverter(size)}
          </Title>
          {date && (
            <>
              <span className={styles.dot} />
              <Title variant="Body14" primary={false} width="auto">
                {momentLocalZone(date).format('Do MMMM, HH:mm')}
              </Title>
            </>
          )}
        </div>
      </div>
      {menu.menu}
    </div>
  );
}

export type DocumentListProps = {
  items: Array<{ id: number | string; url: string; name: string; size?: number; extension?: string; date?: string }>;
};

function DocumentList({ items }: DocumentListProps) {
  return (
    <div className={styles.list} data-testid="document-list">
      {items.map((d) => (
        <Document key={d.id} {...d} disableDownload={false} />
      ))}
    </div>
  );
}

export default Object.assign(Document, { List: DocumentList });
