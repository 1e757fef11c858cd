import { startTransition, Suspense, useEffect, useState } from 'react';
import { AnimatePresence } from '@/shared/lib/motion';
import { useLocation, useRoutes, type Location } from 'react-router';
import { appService } from '@/entities/app';
import { viewerStore } from '@/entities/viewer';
import { chatService } from '@/entities/chat';
import { Network } from '@/features/app';
import { GlobalPlayer } from '@/pages/main/layout';
import { AudioEngine } from '@/shared/ui';
import { useProfileGate, useSizeGate, useUpdateGate } from './gates';
import { preloadSection, routes, sectionOf } from './routes';
import { SectionBoundary } from './section-boundary';
import { SignIn } from './sign-in';

function Routes({ location }: { location: Location }) {
  // the location is fixed per section so that a leaving section keeps showing itself
  return useRoutes(routes, location);
}

/** One section with its own boundary: a page that fails to load offers "Повторить". */
function Section({ location }: { location: Location }) {
  return (
    <SectionBoundary onRetry={() => preloadSection(location.pathname)}>
      <Suspense fallback={null}>
        <Routes location={location} />
      </Suspense>
    </SectionBoundary>
  );
}

export function Routing() {
  const signedIn = !!viewerStore.use.tokens().value?.access_token;
  const viewer = viewerStore.use.viewer().value;
  const { online } = appService.getNetworkState();
  const location = useLocation();
  // the screen shown lags behind the address until the next section's code is there
  const [shown, setShown] = useState(location);
  useEffect(() => {
    let live = true;
    if (sectionOf(location.pathname) === sectionOf(shown.pathname)) startTransition(() => setShown(location));
    else
      preloadSection(location.pathname)
        .catch(() => {}) // the page's own boundary then shows the failure
        .then(() => live && setShown(location));
    return () => {
      live = false;
    };
  }, [location]);

  useSizeGate(signedIn);
  useUpdateGate(signedIn, online);
  useProfileGate(signedIn, viewer);

  if (!signedIn) return <SignIn />;
  // keyed by the first segment: moving to another section plays the old one's exit first
  return (
    <AudioEngine>
      <Suspense fallback={null}>
        <Network />
        <AnimatePresence mode="wait">
          <Section key={sectionOf(shown.pathname)} location={shown} />
        </AnimatePresence>
      </Suspense>
      {/* an open chat shows its own bar under its header */}
      {chatService.getOpenChatId(location.pathname) === null && <GlobalPlayer />}
    </AudioEngine>
  );
}
