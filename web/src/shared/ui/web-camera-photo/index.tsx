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
  // the shutter works once the camera gives pictures; before that a press would silently do nothing
  const [cameraState, setCamera] = useState<'waiting' | 'ready' | 'failed'>('waiting');
  const narrow = useWidthMediaQuery().to('sm');
  const low = useHeightMediaQuery().to('sm');
  const width = narrow ? 400 : 480;
  const height = low ? 400 : 480;

  const { open } = modal;
  useEffect(() => open(), [open]);

  const take = () => {
    // the first frame may still be on its way right after the camera opened
    let tries = 0;
    const attempt = () => {
      const data = camera.current?.getScreenshot();
      if (data) setShot({ data, file: dataUrlToFile(data) });
      else if (++tries < 60) requestAnimationFrame(attempt);
    };
    attempt();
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
            onUserMedia={() => setCamera('ready')}
            onUserMediaError={() => setCamera('failed')}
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
          <>
            {cameraState === 'failed' && <div role="alert">Камера недоступна</div>}
            <Button onClick={take} disabled={cameraState !== 'ready'} loading={cameraState === 'waiting'}>
              Сделать снимок
            </Button>
          </>
        )}
      </div>
    </Modal>
  );
}

export default WebCameraPhoto;
