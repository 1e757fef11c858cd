import { useEffect } from 'react';
import { PersistQueryClientProvider } from '@tanstack/react-query-persist-client';
import { BrowserRouter } from 'react-router';
import { persistOptions, queryClient } from '@/shared/configs/query-client';
import { useTimer } from '@/shared/hooks/use-timer';
import { LazyMotion, loadMotionEngine } from '@/shared/lib/motion';
import { hostIsRunning } from '@/shared/lib/host';
import { appService } from '@/entities/app';
import { useTheme } from '@/shared/lib/theme';
import { Notification } from '@/shared/ui';
import { CallProvider } from './providers/call';
import { MainProvider } from './providers/main';
import { Provider } from './providers/app';
import { Routing } from './routing';

const preventDrop = (e: Event) => e.preventDefault();

export function App() {
  const options = persistOptions(queryClient);
  useTheme();
  // a re-render every 30 s keeps relative dates and last-seen texts current
  useTimer(30);

  useEffect(() => {
    const { clientBaseURL, backBaseURL } = appService.getUrls();
    console.log('clientBaseURL: ', clientBaseURL);
    console.log('backBaseURL: ', backBaseURL);
    // a file dropped anywhere must never make the web view open it
    window.addEventListener('dragover', preventDrop);
    window.addEventListener('drop', preventDrop);
    if (!hostIsRunning()) {
      Object.assign(document.body.style, {
        maxWidth: '1200px',
        margin: '0 auto',
        borderLeft: '2px solid var(--bg-secondary)',
        borderRight: '2px solid var(--bg-secondary)',
      });
    }
    return () => {
      window.removeEventListener('dragover', preventDrop);
      window.removeEventListener('drop', preventDrop);
    };
  }, []);

  return (
    <BrowserRouter>
      <LazyMotion features={loadMotionEngine}>
        <PersistQueryClientProvider client={queryClient} persistOptions={options}>
          <MainProvider>
            <CallProvider>
              <Provider>
                <Routing />
                <Notification />
              </Provider>
            </CallProvider>
          </MainProvider>
        </PersistQueryClientProvider>
      </LazyMotion>
    </BrowserRouter>
  );
}
