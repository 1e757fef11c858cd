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
};

const GROUPS: Array<[FilesToSendKind, string]> = [
  ['image', 'Фото'],
  ['audio', 'Аудио'],
  ['video', 'Видео'],
  ['document', 'Документы'],
];

export const countFiles = (files: FilesToSend) => GROUPS.reduce((n, [kind]) => n + (files[kind]?.length ?? 0), 0);

function Item({ item, kind, remove }: { item: PickedFile; kind: FilesToSendKind; remove: () => void }) {
  return (
    <li className={styles.item} data-name={item.name}>
      {kind === 'image' && <img className={styles.preview} src={item.fileUrl} alt="" />}
      <span className={styles.name}>{item.name}</span>
      <span className={styles.size}>{sizeConverter(Number(item.size))}</span>
      <button type="button" className={styles.remove} aria-label={`Убрать ${item.name}`} onClick={remove}>
        ×
      </button>
    </li>
  );
}

/** The files about to be sent, one group per kind. */
export function FilesToSendModalView({ files, sendFiles, close, deleteFile, sendingError, loading }: FilesToSendModalViewProps) {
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
              {files[kind]!.map((item) => (
                <Item key={item.id} item={item} kind={kind} remove={() => deleteFile(kind, item.id)} />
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
