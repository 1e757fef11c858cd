import { useEffect, type ReactNode } from 'react';
import { viewerApi, viewerProxy, viewerStore } from '@/entities/viewer';
import { SignIn } from '@/app/routing/sign-in';

/** The viewer gate: the app once a viewer is stored, the sign-in while no token is held. */
export function MainProvider({ children }: { children: ReactNode }) {
  const tokens = viewerStore.use.tokens().value;
  const viewer = viewerStore.use.viewer();
  const session = viewerStore.use.session();
  const { data } = viewerApi.handleGetViewer();

  useEffect(() => {
    // an answer that lands after this window was signed out must not store the account again
    if (!viewerStore.getState().tokens.value?.access_token) return;
    if (data?.user && data?.session) {
      viewer.set(viewerProxy(data.user));
      session.set(data.session);
    }
  }, [data]);

  if (viewer.value) return <>{children}</>;
  return tokens?.access_token ? null : <SignIn />;
}
