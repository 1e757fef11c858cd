import { Suspense } from 'react';
import { AnimatePresence } from 'framer-motion';
import { useLocation, useRoutes, type Location } from 'react-router';
import { appService } from '@/entities/app';
import { viewerStore } from '@/entities/viewer';
import { useProfileGate, useSizeGate, useUpdateGate } from './gates';
import { routes } from './routes';
import { SignIn } from './sign-in';

function Section({ location }: { location: Location }) {
  // the location is fixed per section so that a leaving section keeps showing itself
  return <Suspense fallback={null}>{useRoutes(routes, location)}</Suspense>;
}

export function Routing() {
  const signedIn = !!viewerStore.use.tokens().value?.access_token;
  const viewer = viewerStore.use.viewer().value;
  const { online } = appService.getNetworkState();
  const location = useLocation();

  useSizeGate(signedIn);
  useUpdateGate(signedIn, online);
  useProfileGate(signedIn, viewer);

  if (!signedIn) return <SignIn />;
  // keyed by the first segment: moving to another section plays the old one's exit first
  return (
    <AnimatePresence mode="wait">
      <Section key={location.pathname.split('/')[1] ?? ''} location={location} />
    </AnimatePresence>
  );
}
