import cn from 'classnames';
import { lazy, Suspense, useEffect, useState } from 'react';
import ContextMenu from '../context-menu';
import Icons from '../icons';
import { Avatar, type AvatarProps } from './avatar';
import styles from './avatar.module.css';

// The camera dialog and its library come as a script of their own, fetched when a changer is shown, so
// that they are there by the time its menu is opened.
const loadCamera = () => import('../web-camera-photo');
const WebCameraPhoto = lazy(loadCamera);

export type AvatarChangeActions = {
  selectFile?: () => void;
  getScreenshot?: (data: string, file: File) => void;
  /** passed by screens; the changer offers no delete row */
  deleteFile?: () => void;
};

export type AvatarChangeProps = Pick<AvatarProps, 'img' | 'name' | 'size' | 'circle' | 'photoIcon' | 'clickAvatar'> &
  AvatarChangeActions & {
    menuFixed?: boolean;
    disabled?: boolean;
  };

export function AvatarChange({
  img,
  name,
  size = 80,
  circle = true,
  photoIcon,
  menuFixed,
  disabled,
  clickAvatar,
  selectFile,
  getScreenshot,
}: AvatarChangeProps) {
  const [hover, setHover] = useState(false);
  const [menu, setMenu] = useState(false);
  const [camera, setCamera] = useState(false);
  useEffect(() => {
    void loadCamera().catch(() => {}); // ahead of the menu's first use
  }, []);

  const withCover = !photoIcon && !disabled;
  const coverVisible = withCover && (hover || menu || menuFixed);
  const toggleMenu = () => setMenu((v) => !v);

  return (
    <div
      className={cn(styles.changer, { [styles.square]: !circle, [styles.disabled]: disabled })}
      style={{ width: size, height: size }}
      onMouseEnter={() => setHover(true)}
      onMouseLeave={() => {
        setHover(false);
        setMenu(false);
      }}
      onClick={photoIcon && !disabled ? toggleMenu : undefined}
    >
      <Avatar img={img} name={name} size={size} circle={circle} photoIcon={photoIcon} clickAvatar={clickAvatar} />
      {coverVisible && (
        <div className={styles.coverClip}>
          <div
            className={cn(styles.cover, { [styles.coverActive]: menu })}
            onClick={(e) => {
              e.stopPropagation();
              toggleMenu();
            }}
          >
            Сменить
          </div>
        </div>
      )}
      <ContextMenu
        visible={menu}
        trigger="mouseup"
        clickAway={() => setMenu(false)}
        items={[
          {
            id: 'file',
            title: 'Выбрать файл',
            icon: <Icons variant="select-file" />,
            callback: () => {
              setMenu(false);
              selectFile?.();
            },
          },
          {
            id: 'photo',
            title: 'Сделать фото',
            icon: <Icons variant="makePhoto" />,
            callback: () => {
              setMenu(false);
              setCamera((v) => !v);
            },
          },
        ]}
      />
      {camera && (
        <Suspense fallback={null}>
          <WebCameraPhoto
            onClose={() => setCamera(false)}
            getScreenshot={(data, file) => {
              setCamera(false);
              getScreenshot?.(data, file);
            }}
          />
        </Suspense>
      )}
    </div>
  );
}
