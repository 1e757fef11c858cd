import { useState } from 'react';
import { Button, Canvas, Image, Title } from '@/shared/ui';
import type { ImageSize } from '@/shared/ui/image/types';
import { samplePicture } from './sample-picture';
import styles from './kit.module.css';

/** The annotation canvas over a picture, as the viewer's edit mode lays it. */
export function CanvasSection() {
  const [url, setUrl] = useState(samplePicture);
  const [drawing, setDrawing] = useState(false);
  const [size, setSize] = useState<ImageSize | null>(null);
  const draw = Canvas.useDraw({
    imageUrl: url,
    onClose: () => setDrawing(false),
    getResult: (result) => {
      setUrl(result.url);
      setDrawing(false);
    },
  });
  return (
    <section className={styles.section} data-testid="canvas">
      <div className={styles.sectionTitle}>
        <Title variant="H3B" active>
          Рисование
        </Title>
      </div>
      <div className={styles.column}>
        <div style={{ position: 'relative', width: 320, height: 240, background: '#000' }}>
          <Image key={url} url={url} width="100%" height="100%" objectFit="contain" borderRadius={false} visibleDropdown={false} getSize={setSize} />
          {drawing && size && <Canvas.Draw {...draw.drawCanvas} size={size} />}
        </div>
        {drawing ? <Canvas.DrawControl {...draw.drawControl} /> : <Button onClick={() => setDrawing(true)}>Рисовать</Button>}
      </div>
    </section>
  );
}
