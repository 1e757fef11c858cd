import Audio from '@/shared/ui/audio';
import Button from '@/shared/ui/button';
import Document from '@/shared/ui/document';
import Icons from '@/shared/ui/icons';
import Image from '@/shared/ui/image';
import Title from '@/shared/ui/title';
import Video from '@/shared/ui/video';
import { getEnding } from '@/shared/lib/helpers';
import { limitText } from '../../lib/upload-limit';
import type { FilesToSend, FilesToSendKind, PickedFile } from '../../model/types';
import styles from './files-to-send-view.module.css';
// direction controls in a picked name would reorder what the dialog shows
import { withoutBidiControls as named } from '../../lib/links';

export type FilesToSendModalViewProps = {
  files: FilesToSend;
  addFiles: () => void;
  sendFiles: () => void;
  close: () => void;
  deleteFile: (type: FilesToSendKind, id: number) => void;
  /** a picked picture pressed: its index among the pictures */
  clickImage?: (index: number) => void;
  caption?: { value: string; set: (value: string) => void };
  /** files the backend would refuse for their size */
  tooLarge?: PickedFile[];
  dropContainerRef?: (el: HTMLElement | null) => void;
  sendingError: boolean;
  loading: boolean;
};

const KINDS: FilesToSendKind[] = ['image', 'audio', 'video', 'document'];

export const countFiles = (files: FilesToSend) => KINDS.reduce((n, kind) => n + (files[kind]?.length ?? 0), 0);

const extensionOf = (name: string) => (name.includes('.') ? name.split('.').pop() ?? '' : '');

function Remove({ item, kind, deleteFile }: { item: PickedFile; kind: FilesToSendKind; deleteFile: FilesToSendModalViewProps['deleteFile'] }) {
  return (
    <Button.Circle radius={30} variant="inherit" aria-label={`Убрать ${named(item.name)}`} onClick={() => deleteFile(kind, item.id)}>
      <Icons variant="delete" size={18} />
    </Button.Circle>
  );
}

/** The files about to be sent: pictures as a grid, then audio, video and documents as rows. */
export function FilesToSendModalView({
  files,
  addFiles,
  sendFiles,
  close,
  deleteFile,
  clickImage,
  caption,
  tooLarge = [],
  dropContainerRef,
  sendingError,
  loading,
}: FilesToSendModalViewProps) {
  const count = countFiles(files);
  const images = files.image ?? [];
  return (
    <div className={styles.body} data-testid="files-to-send">
      <div ref={dropContainerRef} className={styles.content}>
        {/* what the dialog says never gives way to the files: only their list scrolls */}
        {sendingError && (
          <div className={styles.fixed}>
            <Title variant="H2" color="red" textAlign="center" data-testid="files-error">
              Ошибка отправки
            </Title>
          </div>
        )}
        <div className={styles.fixed} data-testid="files-heading">
          <Title variant="H2">{count ? `Отправить ${count} ${getEnding(count, ['файл', 'файла', 'файлов'])}` : 'Выбирите файлы'}</Title>
        </div>
        <div className={styles.list} data-testid="files-list">
          {images.length > 0 && (
            <section className={images.length === 1 ? styles.oneImage : styles.images} data-kind="image">
              {images.map((item, i) => (
                <div key={item.id} className={styles.image} data-name={item.name}>
                  <Image
                    url={item.fileUrl}
                    name={named(item.name)}
                    height={images.length === 1 ? undefined : 120}
                    width={images.length === 1 ? '100%' : 'auto'}
                    objectFit="cover"
                    visibleDropdown={false}
                    onClick={() => clickImage?.(i)}
                    id={item.id}
                    remove={() => deleteFile('image', item.id)}
                  />
                </div>
              ))}
            </section>
          )}
          {(files.audio ?? []).length > 0 && (
            <section className={styles.rows} data-kind="audio">
              {files.audio!.map((item) => (
                <div key={item.id} className={styles.row} data-name={item.name}>
                  {item.album?.coverUrl ? <img className={styles.cover} src={item.album.coverUrl} alt="" data-testid="audio-cover" /> : null}
                  <div className={styles.grow}>
                    <Audio url={item.fileUrl} name={named(item.name)} authorName={named(String(item.album?.artist || item.name))} description={named(String(item.album?.title || (item.album?.artist ? item.name : '')))} visibleDropdown={false} />
                  </div>
                  <Remove item={item} kind="audio" deleteFile={deleteFile} />
                </div>
              ))}
            </section>
          )}
          {(files.video ?? []).length > 0 && (
            <section className={styles.rows} data-kind="video">
              {files.video!.map((item) => (
                <div key={item.id} className={styles.row} data-name={item.name}>
                  <div className={styles.grow}>
                    <Video.Card previewUrl={item.previewUrl} name={named(item.name)} size={item.size} />
                  </div>
                  <Remove item={item} kind="video" deleteFile={deleteFile} />
                </div>
              ))}
            </section>
          )}
          {(files.document ?? []).length > 0 && (
            <section className={styles.rows} data-kind="document">
              {files.document!.map((item) => (
                <div key={item.id} className={styles.row} data-name={item.name}>
                  <div className={styles.grow}>
                    <Document url={item.fileUrl} name={named(item.name)} size={item.size} extension={extensionOf(item.name)} />
                  </div>
                  <Remove item={item} kind="document" deleteFile={deleteFile} />
                </div>
              ))}
            </section>
          )}
        </div>
        {tooLarge.length > 0 && (
          <div className={styles.fixed}>
            <Title variant="H4M" color="red" textWrap data-testid="files-too-large">
              {`Больше ${limitText()} не отправить: ${tooLarge.map((f) => `«${named(f.name)}»`).join(', ')}. Уберите ${tooLarge.length === 1 ? 'этот файл' : 'эти файлы'}, чтобы отправить остальное.`}
            </Title>
          </div>
        )}
        {caption && count > 0 && (
          <input
            className={styles.caption}
            placeholder="Подпись"
            aria-label="Подпись"
            value={caption.value}
            maxLength={4096}
            onChange={(e) => caption.set(e.target.value)}
          />
        )}
        {loading && !sendingError && <div className={styles.sending} data-testid="files-sending" />}
      </div>
      <div className={styles.footer}>
        <Button variant="secondary" onClick={addFiles} disabled={loading && !sendingError}>
          Добавить
        </Button>
        <Button variant="secondary" onClick={close}>
          Отмена
        </Button>
        <Button onClick={sendFiles} disabled={!count || tooLarge.length > 0} loading={loading && !sendingError}>
          Отправить
        </Button>
      </div>
    </div>
  );
}
