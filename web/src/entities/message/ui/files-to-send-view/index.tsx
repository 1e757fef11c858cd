import Button from '@/shared/ui/button';
import Title from '@/shared/ui/title';
import { getEnding, sizeConverter } from '@/shared/lib/helpers';
import type { FilesToSend, FilesToSendKind, PickedFile } from '../../model/types';
import styles from './files-to-send-view.module.css';

export type FilesToSendModalViewProps = {
  files: FilesToSend;
  sendFiles: () => void;
  close: () => void;
  deleteFile: (type: FilesToSendKind, id: number) => void;
  sendingError: boolean;
  loading: boolean;
  /** opens the picture at this place of the chosen pictures in the editor */
  openImage?: (index: number) => void;
};

const GROUPS: Array<[FilesToSendKind, string]> = [
  ['image', 'Фото'],
  ['audio', 'Аудио'],
  ['video', 'Видео'],
  ['document', 'Документы'],
];

export const countFiles = (files: FilesToSend) => GROUPS.reduce((n, [kind]) => n + (files[kind]?.length ?? 0), 0);

function Item({ item, kind, remove, open }: { item: PickedFile; kind: FilesToSendKind; remove: () => void; open?: () => void }) {
  return (
    <li className={styles.item} data-name={item.name}>
      {kind === 'image' && <img className={styles.preview} src={item.fileUrl} alt="" onClick={open} style={open ? { cursor: 'pointer' } : undefined} />}
      <span className={styles.name}>{item.name}</span>
      <span className={styles.size}>{sizeConverter(Number(item.size))}</span>
      <button type="button" className={styles.remove} aria-label={`Убрать ${item.name}`} onClick={remove}>
        ×
      </button>
    </li>
  );
}

/** The files about to be sent, one group per kind. */
export function FilesToSendModalView({ files, sendFiles, close, deleteFile, sendingError, loading, openImage }: FilesToSendModalViewProps) {
  const count = countFiles(files);
  return (
    <div className={styles.body} data-testid="files-to-send">
      {sendingError && (
        <Title variant="H2" color="red" textAlign="center">
          Ошибка отправки
        </Title>
      )}
      <Title variant="H2">{count ? `Отправить ${count} ${getEnding(count, ['файл', 'файла', 'файлов'])}` : 'Выбирите файлы'}</Title>
      {GROUPS.map(([kind, title]) =>
        files[kind]?.length ? (
          <section key={kind} className={styles.group} data-kind={kind}>
            <Title variant="H4M" primary={false}>
              {title}
            </Title>
            <ul className={styles.list}>
              {files[kind]!.map((item, i) => (
                <Item key={item.id} item={item} kind={kind} remove={() => deleteFile(kind, item.id)} open={kind === 'image' && openImage ? () => openImage(i) : undefined} />
              ))}
            </ul>
          </section>
        ) : null,
      )}
      <div className={styles.footer}>
        <Button variant="secondary" onClick={close}>
          Отмена
        </Button>
        <Button onClick={sendFiles} disabled={!count} loading={loading && !sendingError}>
          Отправить
        </Button>
      </div>
    </div>
  );
}
