import { lazy, Suspense, useEffect, useRef, useState, type ReactNode } from 'react';
import cn from 'classnames';
import type { ReactCropperElement } from 'react-cropper';
import { Canvas, ContextMenu, Icons, Image, Video, VideoPlayerWithControls } from '@/shared/ui';
import { cropOutputSize } from '@/shared/ui/canvas';
import type { ImageSize } from '@/shared/ui/image/types';
import type { PhotoAndVideoSwiperItemsType, PhotoAndVideoSwiperType } from '../../model/types';
import { positionAfterRemoval, startPosition, stepControls, stripArrows } from '../../lib/swiper';
import styles from './photo-video-swiper-view.module.css';

export type PhotoVideoSwiperViewProps = {
  data: PhotoAndVideoSwiperType;
  close: () => void;
  downloads: (items: PhotoAndVideoSwiperItemsType[]) => void;
  forward: (items: PhotoAndVideoSwiperItemsType[]) => void;
  deleteMessage: () => void;
  deleteImage: (id: number | string) => void;
  replaceImage: (id: number | string, file: globalThis.File, url: string) => void;
};

const PictureCropper = lazy(() => import('./cropper'));

const THUMB_WIDTH = 56;
const STRIP_STEP = 220;

function Action({ icon, children, onClick, action, label }: { icon?: ReactNode; children?: ReactNode; onClick: () => void; action?: boolean; label?: string }) {
  return (
    <button type="button" className={cn(styles.action, { [styles.accent]: action })} onClick={onClick} title={label} aria-label={label}>
      {icon}
      {children && <span>{children}</span>}
    </button>
  );
}

/** The full-window viewer of a message's or a chat's pictures and videos, and the editor of pictures about to be sent. */
export function PhotoVideoSwiperView({ data, close, downloads, forward, deleteMessage, deleteImage, replaceImage }: PhotoVideoSwiperViewProps) {
  const count = data.items.length;
  const [active, setActive] = useState<number | null>(null);
  const [full, setFull] = useState(false);
  const [menu, setMenu] = useState<'save' | 'forward' | null>(null);
  const [cropping, setCropping] = useState(false);
  const [drawing, setDrawing] = useState(false);
  const [angle, setAngle] = useState(0);
  const [size, setSize] = useState<ImageSize | null>(null);
  const [hover, setHover] = useState(false);
  const [cropBox, setCropBox] = useState<{ width: number; height: number } | null>(null);
  const cropper = useRef<ReactCropperElement | null>(null);
  const strip = useRef<HTMLDivElement | null>(null);
  const thumbs = useRef<Array<HTMLButtonElement | null>>([]);
  const [arrows, setArrows] = useState({ left: false, right: false });

  useEffect(() => setActive(startPosition(data.startIndex, count)), [data.startIndex]);

  const index = active === null ? null : startPosition(active, count);
  const item = index === null ? null : data.items[index];
  const steps = index === null ? { prev: false, next: false } : stepControls(index, count);
  const several = count > 1;
  const isImage = data.type === 'img';

  const measureStrip = () => {
    if (strip.current) setArrows(stripArrows(strip.current, THUMB_WIDTH));
  };
  useEffect(() => {
    if (index === null) return;
    thumbs.current[index]?.scrollIntoView?.({ behavior: 'smooth', block: 'nearest', inline: 'center' });
    measureStrip();
  }, [index, count]);
  useEffect(() => {
    window.addEventListener('resize', measureStrip);
    return () => window.removeEventListener('resize', measureStrip);
  }, []);

  const draw = Canvas.useDraw({
    imageUrl: item?.url ?? '',
    onClose: () => setDrawing(false),
    getResult: ({ url, file }) => {
      if (item) replaceImage(item.id, file, url);
      setDrawing(false);
    },
  });

  // a new item is measured anew; the modes belong to the item they started on
  useEffect(() => {
    setSize(null);
    setCropping(false);
    setDrawing(false);
  }, [item?.url]);

  const go = (to: number) => {
    if (to < 0 || to >= count || cropping || drawing) return;
    setActive(to);
  };
  const goRef = useRef(go);
  goRef.current = go;
  const indexRef = useRef(index);
  indexRef.current = index;
  // the arrow keys step as the side bands do
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      const at = indexRef.current;
      if (at === null || (e.target instanceof HTMLElement && e.target.closest('input, textarea, [contenteditable="true"], [role="slider"]'))) return;
      if (e.key === 'ArrowLeft') goRef.current(at - 1);
      else if (e.key === 'ArrowRight') goRef.current(at + 1);
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);

  if (!item || index === null) return null;

  const choose = (which: 'save' | 'forward') => {
    if (!several) (which === 'save' ? downloads : forward)([item]);
    else setMenu((m) => (m === which ? null : which));
  };
  const menuItems = [
    { id: 'all', title: isImage ? 'Все фото' : 'Все видео', callback: () => pick('all') },
    { id: 'one', title: 'Только это', callback: () => pick('one') },
  ];
  const pick = (what: 'all' | 'one') => {
    const items = what === 'all' ? data.items : [item];
    if (menu === 'save') downloads(items);
    else if (menu === 'forward') forward(what === 'all' ? [] : items);
    setMenu(null);
  };

  const removeActive = () => {
    const gone = item;
    const next = positionAfterRemoval(index, count);
    if (next !== null) setActive(next);
    deleteImage(gone.id);
  };

  const rotate = () => {
    const to = angle + 45;
    setAngle(to);
    cropper.current?.cropper.rotateTo(to);
  };
  const startCrop = () => {
    setAngle(0);
    setCropBox(null);
    setCropping(true);
  };
  const finishCrop = () => {
    const instance = cropper.current?.cropper;
    if (!instance) return;
    const out = cropOutputSize(instance.getData());
    let canvas: HTMLCanvasElement | null = null;
    try {
      // the cropper sizes its canvas to its own rounding; the picture gets exactly the size the user was shown
      const cropped = instance.getCroppedCanvas({ fillColor: '#ffffff' });
      canvas = document.createElement('canvas');
      canvas.width = out.width;
      canvas.height = out.height;
      const ctx = canvas.getContext('2d');
      if (!cropped || !ctx) return;
      ctx.drawImage(cropped, 0, 0, out.width, out.height);
    } catch {
      return;
    }
    canvas.toBlob((blob) => {
      if (!blob || !blob.size) return;
      const file = new globalThis.File([blob], item.name || 'img.jpg', { type: 'image/jpeg' });
      replaceImage(item.id, file, URL.createObjectURL(blob));
      setCropping(false);
    }, 'image/jpeg');
  };

  let actions: ReactNode;
  if (cropping) {
    actions = (
      <>
        <Action onClick={() => setCropping(false)}>Отмена</Action>
        <Action onClick={rotate} label="Повернуть" icon={<Icons variant="rotate-img" color="#000" />} />
        {cropBox && (
          <span className={styles.cropSize} data-testid="crop-size">
            {cropBox.width} × {cropBox.height}
          </span>
        )}
        <Action onClick={finishCrop} action>
          Готово
        </Action>
      </>
    );
  } else if (data.update) {
    actions = (
      <>
        <Action onClick={startCrop} icon={<Icons variant="crop" color="#000" />}>
          Обрезать
        </Action>
        <Action onClick={() => size && setDrawing(true)} icon={<Icons variant="edit" color="#000" />}>
          Рисовать
        </Action>
        <Action onClick={removeActive} icon={<Icons variant="delete" color="#000" />}>
          Удалить
        </Action>
      </>
    );
  } else {
    actions = (
      <>
        <Action onClick={() => choose('save')} icon={<Icons variant="save" color="#000" />}>
          Сохранить
        </Action>
        <Action onClick={() => choose('forward')} icon={<Icons variant="redirect" color="#000" />}>
          Переслать
        </Action>
        <Action onClick={deleteMessage} icon={<Icons variant="delete" color="#000" />}>
          Удалить
        </Action>
      </>
    );
  }

  const mainHeight = full ? '100vh' : `calc(100vh - ${several ? 230 : 130}px)`;
  return (
    <div className={styles.viewer} onContextMenu={(e) => e.preventDefault()} data-testid="media-viewer" data-index={index} data-full={full || undefined}>
      <button type="button" className={styles.close} title="Закрыть" aria-label="Закрыть" onClick={close}>
        <Icons variant="close" color="#000" />
      </button>
      <div className={cn(styles.main, { [styles.full]: full })} style={{ height: mainHeight }}>
        {!cropping && !drawing && (
          <>
            <button type="button" className={cn(styles.band, styles.left)} title="Предыдущее" aria-label="Предыдущее" hidden={!steps.prev} onClick={() => go(index - 1)}>
              {several && <Icons variant="arrow-drop-left" color="#fff" />}
            </button>
            <button type="button" className={cn(styles.band, styles.right)} title="Следующее" aria-label="Следующее" hidden={!steps.next} onClick={() => go(index + 1)}>
              {several && <Icons variant="arrow-drop-right" color="#fff" />}
            </button>
          </>
        )}
        {isImage ? (
          <div className={styles.stage} onMouseEnter={() => setHover(true)} onMouseLeave={() => setHover(false)} data-testid="viewer-picture">
            {cropping ? (
              <Suspense fallback={null}>
                <PictureCropper
                  cropperRef={cropper}
                  src={item.url}
                  style={{ width: '100%', height: '100%' }}
                  viewMode={0}
                  autoCropArea={1}
                  minCropBoxWidth={10}
                  minCropBoxHeight={10}
                  background={false}
                  guides
                  responsive
                  checkOrientation
                  crop={(e) => setCropBox(cropOutputSize(e.detail))}
                />
              </Suspense>
            ) : (
              <>
                <Image
                  key={item.url}
                  url={item.url}
                  name={item.name}
                  width="100%"
                  height="100%"
                  objectFit="contain"
                  borderRadius={false}
                  visibleDropdown={false}
                  getSize={setSize}
                />
                {drawing && size && <Canvas.Draw {...draw.drawCanvas} size={size} />}
                {hover && !drawing && (
                  <button type="button" className={styles.fullButton} title={full ? 'Выйти из полноэкранного режима' : 'Во весь экран'} aria-label={full ? 'Выйти из полноэкранного режима' : 'Во весь экран'} onClick={() => setFull((f) => !f)}>
                    <Icons.Player variant={full ? 'no-full' : 'full'} color="#fff" />
                  </button>
                )}
              </>
            )}
          </div>
        ) : (
          <div className={styles.stage}>
            <VideoPlayerWithControls key={item.url} url={item.url} name={item.name} autoPlay clickFull={() => setFull((f) => !f)} />
          </div>
        )}
      </div>
      {!full && (
        <div className={styles.footer}>
          {drawing ? <Canvas.DrawControl {...draw.drawControl} /> : <div className={styles.pill}>{actions}</div>}
          {several && (
            <div className={styles.stripBox}>
              {arrows.left && (
                <button type="button" className={cn(styles.stripArrow, styles.stripLeft)} title="Прокрутить влево" aria-label="Прокрутить влево" onClick={() => strip.current?.scrollBy({ left: -STRIP_STEP, behavior: 'smooth' })}>
                  <Icons variant="arrow-drop-left" color="#fff" />
                </button>
              )}
              <div className={styles.strip} ref={strip} onScroll={measureStrip} data-testid="viewer-thumbnails">
                {data.items.map((thumb, i) => (
                  <button
                    key={`${thumb.id}`}
                    type="button"
                    ref={(el) => {
                      thumbs.current[i] = el;
                    }}
                    className={cn(styles.thumb, { [styles.current]: i === index })}
                    title={thumb.name || `${i + 1}`} aria-label={thumb.name || `${i + 1}`}
                    aria-current={i === index || undefined}
                    onClick={() => go(i)}
                  >
                    {isImage ? (
                      <Image url={thumb.url} name={thumb.name} width={THUMB_WIDTH} height={80} objectFit="cover" borderRadius={false} visibleDropdown={false} />
                    ) : (
                      <Video url={thumb.url} name={thumb.name} width={THUMB_WIDTH} height={80} borderRadius={false} visibleDropdown={false} />
                    )}
                  </button>
                ))}
              </div>
              {arrows.right && (
                <button type="button" className={cn(styles.stripArrow, styles.stripRight)} title="Прокрутить вправо" aria-label="Прокрутить вправо" onClick={() => strip.current?.scrollBy({ left: STRIP_STEP, behavior: 'smooth' })}>
                  <Icons variant="arrow-drop-right" color="#fff" />
                </button>
              )}
            </div>
          )}
        </div>
      )}
      <ContextMenu visible={menu !== null} trigger="mouseup" y={-100} items={menuItems} clickAway={() => setMenu(null)} />
    </div>
  );
}
