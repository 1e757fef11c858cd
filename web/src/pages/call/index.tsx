import { useEffect, useMemo, useRef, useState, type MouseEvent } from 'react';
import { createPortal } from 'react-dom';
import { Outlet, useParams } from 'react-router';
import { useReverseTimer } from '@/shared/hooks';
import {
  avatarOfAddressData,
  callCountdownSeconds,
  callStore,
  CallRoomView,
  leaveOnce,
  PreJoinView,
  respond,
  ringtoneUrl,
  useCall,
  type Responses,
} from '@/entities/call';
import { viewerApi, viewerProxy } from '@/entities/viewer';
import styles from './call-page.module.css';

const stop = (e: MouseEvent) => e.stopPropagation();

export default function CallPage() {
  const root = typeof document !== 'undefined' ? document.getElementById('calls-root') : null;
  const page = (
    <div className={styles.page} onClick={stop} data-testid="call-page">
      <Outlet />
    </div>
  );
  return root ? createPortal(page, root) : page;
}

/** One close-request handler per call window, and the window's unload leaves the call. */
function useCallWindowEnd({ current: meet, closeWindow, closeListener }: Pick<ReturnType<typeof useCall>, 'current' | 'closeWindow' | 'closeListener'>) {
  useEffect(() => {
    if (!meet) return undefined;
    closeListener(meet);
    const onUnload = () => closeWindow();
    window.addEventListener('pagehide', onUnload);
    return () => window.removeEventListener('pagehide', onUnload);
  }, [meet, closeListener, closeWindow]);
}

function CallNotFound() {
  return <div data-testid="call-not-found">Звонок не найден</div>;
}

/** Each call in the address is a page of its own: a new call of the room starts with a fresh countdown. */
export function PreJoin() {
  const { call_data } = useParams();
  return <PreJoinOfCall key={call_data} />;
}

function PreJoinOfCall() {
  const { current: meet, goToRoom, closeWindow, outgoingPrivateCall, closeListener, followCall } = useCall();
  const socketReady = callStore.use.socketReady().value;
  const responses = callStore.use.responses();
  const announced = callStore.use.incomingCall().value;
  const [response, setResponse] = useState<Responses | null>(null);
  const [choice, setChoice] = useState<boolean | null>(null);
  const [calling, setCalling] = useState(false);
  const seconds = useMemo(callCountdownSeconds, []);
  const timer = useReverseTimer({ seconds });
  const started = useRef(false);
  const responseRef = useRef(response);
  responseRef.current = response;

  useCallWindowEnd({ current: meet, closeWindow, closeListener });

  useEffect(() => {
    timer.start();
    started.current = true;
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);
  const [h, m, s] = timer.time;
  const remaining = h * 3600 + m * 60 + s;
  // The countdown's end, once per call: the other party hears "timeout", and this page shows the call as
  // missed (announced) or unanswered (outgoing).
  useEffect(() => {
    if (!meet?.callId || !started.current || remaining !== 0 || responseRef.current !== null) return;
    respond(meet, 'timeout');
    setResponse('timeout');
  }, [remaining, meet]);

  // answers from the other side, for this call only
  useEffect(() => {
    if (!meet?.callId) return;
    const mine = responses.value.filter((r) => r.callId === meet.callId);
    if (!mine.length) return;
    const last = mine[mine.length - 1].response;
    setResponse(last);
    responses.set(responses.value.filter((r) => r.callId !== meet.callId));
    if (last === 'accepted') goToRoom(meet);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [responses.value.length, meet?.callId]);

  // A newer call of this window's room (the caller rang again): the window shows that one instead.
  useEffect(() => {
    if (!meet?.callId || !announced?.callId || announced.roomId !== meet.roomId || announced.callId === meet.callId) return;
    callStore.getState().incomingCall.clear();
    followCall(announced);
  }, [announced, meet, followCall]);

  // the viewer's own answer waits for a ready socket; the latest choice is the one sent
  useEffect(() => {
    if (choice === null || !socketReady || !meet?.callId) return;
    const accept = choice;
    setChoice(null);
    if (accept) {
      respond(meet, 'accepted');
      goToRoom(meet);
    } else {
      respond(meet, 'reject');
      closeWindow();
    }
  }, [choice, socketReady, meet, goToRoom, closeWindow]);

  // The same room, the same people, a new call: the window moves to it and starts counting anew.
  const callAgain = async () => {
    if (!meet?.callId || calling) return;
    setCalling(true);
    leaveOnce(meet, { room_id: meet.roomId });
    callStore.getState().responses.set([]);
    const moved = await outgoingPrivateCall(meet, false);
    if (!moved) setCalling(false);
  };

  const avatar = useMemo(() => avatarOfAddressData(meet?.avatar ?? ''), [meet?.avatar]);
  if (!meet) return <CallNotFound />;
  return (
    <>
      {/* an announced call rings once from the start, until it is answered or over */}
      {meet.type === 'in' && response === null && <audio src={ringtoneUrl} autoPlay data-testid="ringtone" />}
      <PreJoinView
        type={meet.type}
        name={meet.name}
        avatar={avatar}
        response={response}
        loading={choice !== null || calling}
        joining={(accept) => setChoice(accept)}
        createCall={() => void callAgain()}
        close={closeWindow}
      />
    </>
  );
}

export function CallRoom() {
  const { current: meet, closeWindow, closeListener } = useCall();
  const { data: profile } = viewerApi.handleGetViewer();
  const viewer = useMemo(() => viewerProxy(profile?.user), [profile?.user]);

  useCallWindowEnd({ current: meet, closeWindow, closeListener });

  if (!meet) return <CallNotFound />;
  return <CallRoomView meetId={meet.roomId} viewer={viewer} close={closeWindow} />;
}
