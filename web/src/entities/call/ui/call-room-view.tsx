import { useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import type { ViewerProxy } from '@/entities/viewer';
import { Box, Button, Title } from '@/shared/ui';
import { DOMAIN, GENERAL_SETTINGS, INTERFACE_CONFIG_OVERWRITE, callFrameOrigin, callFrameUrl } from '../lib/config';
import type { FromFrame, RoomOptions, Tagged, ToFrame } from '../lib/frame-messages';
import { useRoomAvatar } from '../lib/room-avatar';
import styles from './call.module.css';

export type CallRoomViewProps = {
  meetId: string;
  viewer: ViewerProxy | null;
  close: () => void;
};

/** How long a loaded frame may stay silent before the room counts as unreachable (its page never ran). */
export const FRAME_SILENCE_MS = 10000;

/** What the frame's media and the conference's own frame inside it may use. */
const FRAME_ALLOW = 'camera; microphone; display-capture; autoplay; fullscreen';

type RoomFrameProps = { options: RoomOptions; avatar: string | null; close: () => void; failed: () => void };

/**
 * The frame the conference room runs in, at an origin of its own: the server's script never enters this
 * page. Only the frame's own window, from its own origin, is listened to.
 */
function RoomFrame({ options, avatar, close, failed }: RoomFrameProps) {
  const origin = useMemo(() => callFrameOrigin(), []);
  const frameRef = useRef<HTMLIFrameElement>(null);
  const latest = useRef({ options, avatar, close, failed });
  latest.current = { options, avatar, close, failed };
  const [apiReady, setApiReady] = useState(false);
  const [answered, setAnswered] = useState(false);
  const [loaded, setLoaded] = useState(false);

  const post = (message: ToFrame) => {
    const tagged: Tagged<ToFrame> = { ...message, tolvekCallFrame: 1 };
    frameRef.current?.contentWindow?.postMessage(tagged, origin);
  };

  // before the frame can say anything
  useLayoutEffect(() => {
    const onMessage = (e: MessageEvent) => {
      const frame = frameRef.current;
      if (!frame || e.origin !== origin || e.source === null || e.source !== frame.contentWindow) return;
      const m = e.data as Tagged<FromFrame> | null;
      if (!m || m.tolvekCallFrame !== 1) return;
      switch (m.type) {
        case 'ready':
          setAnswered(true);
          post({ type: 'open', options: latest.current.options });
          break;
        case 'apiReady':
          setApiReady(true);
          break;
        case 'readyToClose':
          latest.current.close();
          break;
        case 'loadFailed':
          latest.current.failed();
          break;
      }
    };
    window.addEventListener('message', onMessage);
    return () => window.removeEventListener('message', onMessage);
  }, [origin]);

  // the picture, once both it and the room are there
  useEffect(() => {
    if (apiReady && avatar !== null) post({ type: 'command', name: 'avatarUrl', args: [avatar] });
  }, [apiReady, avatar]);

  // a frame whose page never ran (its origin unreachable, refused) would leave a blank window
  useEffect(() => {
    if (!loaded || answered) return undefined;
    const timer = setTimeout(() => latest.current.failed(), FRAME_SILENCE_MS);
    return () => clearTimeout(timer);
  }, [loaded, answered]);

  return (
    <iframe
      ref={frameRef}
      className={styles.roomFrame}
      src={callFrameUrl(origin)}
      allow={FRAME_ALLOW}
      allowFullScreen
      referrerPolicy="no-referrer"
      data-testid="call-room-frame"
      onLoad={() => setLoaded(true)}
    />
  );
}

export function CallRoomView({ meetId, viewer, close }: CallRoomViewProps) {
  // ready once it is known whether the viewer has a picture the room can load
  const avatar = useRoomAvatar(viewer?.full_avatar_url);
  const fullName = viewer?.full_name ?? '';
  const options = useMemo<RoomOptions>(
    () => ({
      domain: DOMAIN,
      roomName: meetId,
      configOverwrite: GENERAL_SETTINGS,
      interfaceConfigOverwrite: INTERFACE_CONFIG_OVERWRITE,
      userInfo: { displayName: fullName, email: '' },
    }),
    [meetId, fullName],
  );
  // a server that cannot be reached would leave a blank window with no way to hang up
  const [unreachable, setUnreachable] = useState(false);

  if (!meetId || !viewer?.full_name) return null;
  if (unreachable)
    return (
      <Box className={styles.preJoin} data-testid="call-room-failed">
        <Title variant="Body16" textAlign="center">
          Не удалось подключиться к звонку
        </Title>
        <div className={styles.buttons}>
          <Button onClick={close}>Закрыть</Button>
        </div>
      </Box>
    );
  return (
    <div className={styles.room} data-testid="call-room" data-room={meetId}>
      <RoomFrame key={viewer.id} options={options} avatar={avatar} close={close} failed={() => setUnreachable(true)} />
    </div>
  );
}
