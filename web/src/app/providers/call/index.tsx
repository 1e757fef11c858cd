import { useEffect, type ReactNode } from 'react';
import { useLocation } from 'react-router';
import { callStore, useCall, watchSocketReadiness } from '@/entities/call';
import { CreateMeetModal } from '@/features/call';

// from the page's start where the socket exists by then; else from the first render
try {
  watchSocketReadiness();
} catch {
  /* not configured yet */
}

/** Starts the calls the viewer asks for and opens a ringing window for each announced one. */
export function CallProvider({ children }: { children: ReactNode }) {
  // a call window may answer at once: its socket's readiness is followed from the first render
  watchSocketReadiness();
  const { outgoingPrivateCall, incomingCall } = useCall();
  const { pathname } = useLocation();
  const createCall = callStore.use.createCall().value;
  const announced = callStore.use.incomingCall().value;

  useEffect(() => {
    if (!createCall || createCall.isGroup) return;
    callStore.getState().createCall.clear();
    const { isGroup: _group, ...meet } = createCall;
    void outgoingPrivateCall(meet, true);
  }, [createCall, outgoingPrivateCall]);

  // only a window that is not itself a call window opens windows for announced calls
  const isCallWindow = pathname.includes('pre_join') || pathname.includes('room');
  useEffect(() => {
    if (!announced || isCallWindow) return;
    callStore.getState().incomingCall.clear();
    incomingCall(announced);
  }, [announced, isCallWindow, incomingCall]);

  return (
    <>
      {children}
      <CreateMeetModal />
    </>
  );
}
