import { useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { axiosClient } from '@/shared/lib/axios-client';
import { viewerStore } from '@/entities/viewer';
import { Audio, Document, Image, Modal, Title, Video, VideoPlayerWithControls } from '@/shared/ui';
import styles from './kit.module.css';

type FileRow = { id: number; url: string; name: string; extension: string; size: number; chat_id: number; created_at: string };
const KINDS = ['images', 'videos', 'audios', 'voices', 'documents'] as const;
type Kind = (typeof KINDS)[number];
export const MEDIA_CHAT = 'Музыка и видео';

/** The media group of the development backend: every kind of file, with real bytes. */
function useMediaChat(signedIn: boolean) {
  return useQuery({
    queryKey: ['kit-media'],
    enabled: signedIn,
    queryFn: async () => {
      const found = await axiosClient.get<{ data: Array<{ id: number; name: string }> }>(`/api/v2/search/chats/${encodeURIComponent(MEDIA_CHAT)}`);
      const chat = found.data.data.find((c) => c.name === MEDIA_CHAT);
      if (!chat) return null;
      const files = await Promise.all(KINDS.map((k) => axiosClient.get<{ data: FileRow[] }>(`/api/v2/chats/${chat.id}/files/${k}`)));
      return Object.fromEntries(KINDS.map((k, i) => [k, [...files[i].data.data].reverse()])) as Record<Kind, FileRow[]>;
    },
  });
}

export function MediaSection() {
  const signedIn = !!viewerStore.use.tokens().value?.access_token;
  const media = useMediaChat(signedIn);
  const files = media.data;
  const [opened, setOpened] = useState<FileRow | null>(null);
  return (
    <section className={`${styles.section} ${styles.wide}`} data-testid="media">
      <div className={styles.sectionTitle}>
        <Title variant="H3B" active>
          Медиа
        </Title>
      </div>
      {!signedIn || !files ? (
        <Title variant="Body14" primary={false}>
          {media.isLoading ? 'Загрузка…' : 'Файлы группы «Музыка и видео» видны после входа в приложение на этом адресе.'}
        </Title>
      ) : (
        <div className={styles.column}>
          <div className={styles.row} data-testid="media-audios">
            {files.audios.map((a) => (
              <Audio key={a.id} id={a.id} chatId={a.chat_id} url={a.url} name={a.name} authorName={a.name} description="Аудио" />
            ))}
            {/* a track the engine cannot decode: a text file offered as sound */}
            {files.documents[0] && <Audio url={files.documents[0].url} name="Испорченный трек.mp3" authorName="Испорченный трек" description="Не аудио" />}
          </div>
          <div className={styles.row} data-testid="media-voices">
            {files.voices.map((v) => (
              <div key={v.id} style={{ width: 280 }}>
                <Audio.Voice url={v.url} name={v.name} authorName="Голосовое" date={v.created_at} />
              </div>
            ))}
          </div>
          <Image.List items={files.images} style={{ maxWidth: 490 }} imgClick={(i) => setOpened(files.images[i])} />
          <Modal isOpen={!!opened} close={() => setOpened(null)}>
            {opened && (
              <div data-testid="picture-open" data-name={opened.name}>
                <Image url={opened.url} name={opened.name} width={480} maxHeight={480} objectFit="contain" />
              </div>
            )}
          </Modal>
          <div className={styles.row}>
            {files.videos.map((v) => (
              <Video key={v.id} url={v.url} name={v.name} width={240} />
            ))}
            {files.videos.map((v) => (
              <Video.Card key={`card-${v.id}`} videoUrl={v.url} name={v.name} size={v.size} />
            ))}
          </div>
          {files.videos[0] && (
            <div style={{ width: 640, height: 360, background: '#000' }}>
              <VideoPlayerWithControls url={files.videos[0].url} name={files.videos[0].name} />
            </div>
          )}
          <Document.List items={files.documents.map((d) => ({ ...d, date: d.created_at }))} />
        </div>
      )}
    </section>
  );
}
