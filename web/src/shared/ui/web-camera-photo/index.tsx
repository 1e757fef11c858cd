import { useEffect, useRef, useState } from 'react';
import Webcam from 'react-webcam';
import { useHeightMediaQuery, useWidthMediaQuery } from '@/shared/lib/theme';
import Button from '../button';
import Icons from '../icons';
import Modal from '../modal';
import styles from './web-camera-photo.module.css';

export type WebCameraPhotoProps = {
  getScreenshot?: (data: string, file: File) => void;
  /** the dialog was closed by its close button */
  onClose?: () => void;
};

export async function dataUrlToFile(data: string, name = 'photo.jpg'): Promise<File> {
  const blob = await (await fetch(data)).blob();
  return new File([blob], name, { type: blob.type });
}

function WebCameraPhoto({ getScreenshot, onClose }: WebCameraPhotoProps) {
  const modal = Modal.use();
  const camera = useRef<Webcam>(null);
  const [shot, setShot] = useState<{ data: string; file: Promise<File> } | null>(null);
  const narrow = useWidthMediaQuery().to('sm');
  const low = useHeightMediaQuery().to('sm');
  const width = narrow ? 400 : 480;
  const height = low ? 400 : 480;

  const { open } = modal;
  useEffect(() => open(), [open]);

  const take = () => {
    const data = camera.current?.getScreenshot();
    if (!data) return;
    setShot({ data, file: dataUrlToFile(data) });
  };

  return (
    <Modal {...modal} onClose={onClose}>
      <div className={styles.body}>
        <div className={styles.frame} style={{ width: width + 20, height: height + 20 }}>
          <Icons variant="camera" size={48} />
          <Webcam
            ref={camera}
            className={styles.video}
            audio={false}
            mirrored
            screenshotFormat="image/jpeg"
            videoConstraints={{ facingMode: 'user', width, height }}
            width={width}
            height={height}
          />
          {shot && <img className={styles.snapshot} src={shot.data} alt="Снимок" />}
        </div>
        {shot ? (
          <div className={styles.buttons}>
            <Button variant="secondary" onClick={() => setShot(null)}>
              Сделать ещё раз
            </Button>
            <Button onClick={async () => getScreenshot?.(shot.data, await shot.file)}>Установить снимок</Button>
          </div>
        ) : (
          <Button onClick={take}>Сделать снимок</Button>
        )}
      </div>
    </Modal>
  );
}

export default WebCameraPhoto;
