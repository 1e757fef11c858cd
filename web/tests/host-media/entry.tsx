import { useState, type ReactNode } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { Audio, AudioEngine, Document, Notification, Video } from '@/shared/ui';
import type { DocumentListProps } from '@/shared/ui/document/types';

// A small test page for the host's integration tests: kit media items put over the running app's window, so that
// their fetches and saves go through the real host bridge. It never ships in the embedded build.
type File = { url: string; name: string };

let shown: { root: Root; el: HTMLElement } | null = null;

function mount(content: ReactNode) {
  shown?.root.unmount();
  shown?.el.remove();
  const el = document.createElement('div');
  el.id = 'media-test';
  Object.assign(el.style, { position: 'fixed', top: '0', left: '0', zIndex: '1000', padding: '20px', width: '420px', background: 'var(--bg-primary, #fff)' });
  document.body.append(el);
  const root = createRoot(el);
  shown = { root, el };
  root.render(
    <QueryClientProvider client={new QueryClient()}>
      <AudioEngine>
        {content}
        <Audio.Player />
      </AudioEngine>
      <Notification />
    </QueryClientProvider>,
  );
}

/** The items, shown again from scratch on each `__showMediaAgain()`. */
function Players({ voice, video }: { voice: File; video: File }) {
  const [round, setRound] = useState(0);
  (window as any).__showMediaAgain = () => setRound((r) => r + 1);
  return (
    <div key={round} data-round={round}>
      <Audio.Voice url={voice.url} name={voice.name} authorName="Голосовое" />
      <Video url={video.url} name={video.name} width={320} />
    </div>
  );
}

Object.assign(window as any, {
  __mountDocuments: (items: DocumentListProps['items']) => mount(<Document.List items={items} />),
  __mountPlayers: (files: { voice: File; video: File }) => mount(<Players {...files} />),
});
