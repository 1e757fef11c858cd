import { JitsiMeeting } from '@jitsi/react-sdk';
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import type { ViewerProxy } from '@/entities/viewer';
import { Box, Button, Title } from '@/shared/ui';
import { DOMAIN, GENERAL_SETTINGS, INTERFACE_CONFIG_OVERWRITE } from '../lib/config';
import { useRoomAvatar } from '../lib/room-avatar';
import styles from './call.module.css';

export type CallRoomViewProps = {
  meetId: string;
  viewer: ViewerProxy | null;
  close: () => void;
};

type ExternalApi = { executeCommand(name: string, ...args: unknown[]): void };

export function CallRoomView({ meetId, viewer, close }: CallRoomViewProps) {
  const closeRef = useRef(close);
  closeRef.current = close;
  // ready once it is known whether the viewer has a picture the room can load
  const avatar = useRoomAvatar(viewer?.full_avatar_url);
  const userInfo = useMemo(() => ({ displayName: viewer?.full_name ?? '', email: '' }), [viewer?.full_name]);
  const avatarRef = useRef(avatar);
  avatarRef.current = avatar;
  const apiRef = useRef<ExternalApi | null>(null);
  const onApiReady = useCallback((api: ExternalApi) => {
    apiRef.current = api;
    if (avatarRef.current !== null) api.executeCommand('avatarUrl', avatarRef.current);
  }, []);
  // a picture that comes after the room is ready
  useEffect(() => {
    if (avatar !== null) apiRef.current?.executeCommand('avatarUrl', avatar);
  }, [avatar]);
  const onReadyToClose = useCallback(() => closeRef.current(), []);
  const getIFrameRef = useCallback((node: HTMLDivElement) => {
    node.classList.add(styles.roomFrame);
  }, []);
  // a server that cannot be reached would leave a blank window with no way to hang up
  const [unreachable, setUnreachable] = useState(false);
  useEffect(() => {
    const failed = (e: Event) => {
      const el = e.target;
      if (el instanceof HTMLScriptElement && el.src.endsWith('/external_api.js')) setUnreachable(true);
    };
    window.addEventListener('error', failed, true);
    return () => window.removeEventListener('error', failed, true);
  }, []);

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
      <JitsiMeeting
        key={viewer.id}
        domain={DOMAIN}
        roomName={meetId}
        configOverwrite={GENERAL_SETTINGS}
        interfaceConfigOverwrite={INTERFACE_CONFIG_OVERWRITE}
        userInfo={userInfo}
        onApiReady={onApiReady as never}
        onReadyToClose={onReadyToClose}
        getIFrameRef={getIFrameRef}
      />
    </div>
  );
}
