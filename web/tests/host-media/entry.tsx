import { createRoot } from 'react-dom/client';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { Document, Notification } from '@/shared/ui';
import type { DocumentListProps } from '@/shared/ui/document/types';

// A small test page for the host's integration test: the kit's document items, put over the running app's
// window so that their saves go through the real host bridge. It never ships in the embedded build.
(window as any).__mountDocuments = (items: DocumentListProps['items']) => {
  const el = document.createElement('div');
  el.id = 'media-test';
  Object.assign(el.style, { position: 'fixed', top: '0', left: '0', zIndex: '1000', padding: '20px', width: '420px', background: 'var(--bg-primary, #fff)' });
  document.body.append(el);
  createRoot(el).render(
    <QueryClientProvider client={new QueryClient()}>
      <Document.List items={items} />
      <Notification />
    </QueryClientProvider>,
  );
};
