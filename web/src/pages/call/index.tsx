import { useEffect, useMemo, useRef, useState, type MouseEvent } from 'react';
import { createPortal } from 'react-dom';
import { Outlet } from 'react-router';
import { useReverseTimer } from '@/shared/hooks';
import {
  avatarOfAddressData,
  callApi,
  callStore,
  CallRoomView,
  PreJoinView,
  ringtoneUrl,
  sendReject,
  useCall,
  type Responses,
} from '@/entities/call';
import { viewerApi, viewerProxy, viewerStore } from '@/entities/viewer';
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

const COUNTDOWN = 60;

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

export function PreJoin() {
  const { current: meet, goToRoom, closeWindow, outgoingPrivateCall, closeListener, leftCall } = useCall();
  const socketReady = callStore.use.socketReady().value;
  const responses = callStore.use.responses();
  const [response, setResponse] = useState<Responses | null>(null);
  const [choice, setChoice] = useState<boolean | null>(null);
  const [calling, setCalling] = useState(false);
  const timer = useReverseTimer({ seconds: COUNTDOWN });
  const started = useRef(false);
  const responseRef = useRef(response);
  responseRef.current = response;

  const viewerId = Number(viewerStore.use.viewer().value?.id ?? 0);

  useCallWindowEnd({ current: meet, closeWindow, closeListener });

  // the countdown: at its end a page without an answer sends "timeout" and counts again
  useEffect(() => {
    timer.start();
    started.current = true;
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);
  const [h, m, s] = timer.time;
  const timerRef = useRef(timer);
  timerRef.current = timer;
  const remaining = h * 3600 + m * 60 + s;
  useEffect(() => {
    if (!meet?.callId || !started.current || remaining !== 0 || responseRef.current !== null) return;
    callApi.sendCallResponse({
      call_id: meet.callId,
      chat_id: meet.chatId,
      room_id: meet.roomId,
      to_user_id: meet.initiatorId,
      from_user_id: viewerId,
      response: 'timeout',
    });
    // counting again at once keeps the period at 60 s
    if (timerRef.current.isRunning) timerRef.current.reset();
    else timerRef.current.start();
  }, [remaining, meet, viewerId]);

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

  // the viewer's own answer waits for a ready socket; the latest choice is the one sent
  useEffect(() => {
    if (choice === null || !socketReady || !meet?.callId) return;
    const accept = choice;
    setChoice(null);
    const frame = { call_id: meet.callId, chat_id: meet.chatId, room_id: meet.roomId, to_user_id: meet.initiatorId, from_user_id: viewerId };
    if (accept) {
      callApi.sendCallResponse({ ...frame, response: 'accepted' });
      goToRoom(meet);
    } else {
      sendReject(frame);
      closeWindow();
    }
  }, [choice, socketReady, meet, viewerId, goToRoom, closeWindow]);

  const callAgain = async () => {
    if (!meet?.callId || calling) return;
    setCalling(true);
    setResponse(null);
    leftCall({ call_id: meet.callId, chat_id: meet.chatId, room_id: meet.roomId });
    await outgoingPrivateCall(meet, false);
    callStore.getState().responses.set([]);
    if (timer.isRunning) timer.reset();
    else timer.start();
    setCalling(false);
  };

  const avatar = useMemo(() => avatarOfAddressData(meet?.avatar ?? ''), [meet?.avatar]);
  if (!meet) return <CallNotFound />;
  return (
    <>
      {/* an announced call rings once from the start; the tone ends with the page */}
      {meet.type === 'in' && <audio src={ringtoneUrl} autoPlay data-testid="ringtone" />}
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
