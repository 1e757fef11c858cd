import { useCallback, useMemo } from 'react';
import { useNavigate, useParams } from 'react-router';
import { getRandomString } from '@/shared/lib/helpers';
import { currentWindowLabel, hostIsRunning, HostWindow, windowLabels } from '@/shared/lib/host';
import { WINDOW_SETUP_DELAY, webviewHandle } from '@/shared/hooks/use-native-host';
import { viewerStore } from '@/entities/viewer';
import type { ChatProxy } from '@/entities/chat';
import { callApi } from '../model/api';
import { callStore } from '../model/store';
import type { LeftCallFrame, Meet } from '../model/types';
import { callPath, callPathOfAddressData, parseCallData, type CallPage } from './call-path';

export const ROOM_ID_LENGTH = 30;

const viewerId = () => Number(viewerStore.getState().viewer.value?.id ?? 0);

/** One call window per room inside the host; a new tab each time in a browser. */
function openCallWindow(roomId: string, page: CallPage, meet: Meet): void {
  const path = callPath(page, meet);
  if (!hostIsRunning()) {
    window.open(window.location.origin + path, '_blank', 'noopener');
    return;
  }
  if (windowLabels().includes(roomId)) return;
  HostWindow.createWebview({ label: roomId, url: window.location.origin + path }).then(
    () =>
      window.setTimeout(() => {
        const handle = webviewHandle(roomId);
        void handle.setTitle('').catch(() => {});
        void handle.setClosable(false).catch(() => {});
      }, WINDOW_SETUP_DELAY),
    () => {
      // a label already taken: that call has its window
    },
  );
}

// A call page leaves its call at most once, whichever way it goes (button, room, close request, unload).
let leftOnce = false;
let rejectSent = false;
let closeListenerMade = false;

/** For tests: a new page. */
export function resetCallPageState(): void {
  leftOnce = false;
  rejectSent = false;
  closeListenerMade = false;
}

type RejectFrame = Omit<Parameters<typeof callApi.sendCallResponse>[0], 'response'>;

/** Sends this page's "reject", at most once. */
export function sendReject(frame: RejectFrame): void {
  if (rejectSent) return;
  rejectSent = true;
  callApi.sendCallResponse({ ...frame, response: 'reject' });
}

/** The part of a chat that a call starts from. */
export type CallableChat = Pick<ChatProxy, 'id'> & Partial<Pick<ChatProxy, 'name' | 'avatar' | 'is_group'>> & {
  secondUser?: { id: number } | null;
};

/** Asks for a call in a chat: the request goes into the call store, where the call provider takes it up. */
export function openCreateMeet(chat: CallableChat | null | undefined): void {
  if (!chat) return;
  const second = chat.secondUser;
  callStore.getState().createCall.set({
    roomId: getRandomString(ROOM_ID_LENGTH),
    avatar: chat.avatar ?? '',
    name: chat.name ?? '',
    chatId: chat.id,
    initiatorId: viewerId(),
    users_ids: second ? [second.id] : [],
    isGroup: !!chat.is_group,
  });
}

export function useCall() {
  const navigate = useNavigate();
  const { call_data } = useParams();
  const current = useMemo(() => parseCallData(call_data), [call_data]);
  const createCallMutation = callApi.handleCreateCall();

  const openCreateMeetInChat = useCallback(openCreateMeet, []);

  const outgoingPrivateCall = useCallback(
    async (meet: Meet, openWindows = true): Promise<boolean> => {
      let callId: number;
      try {
        callId = await createCallMutation.mutateAsync({ chatId: meet.chatId, roomId: meet.roomId, usersIds: meet.users_ids });
      } catch {
        return false;
      }
      const data: Meet = { ...meet, callId, type: 'out' };
      if (openWindows) openCallWindow(meet.roomId, 'pre_join', data);
      else navigate(callPathOfAddressData('pre_join', data), { replace: true });
      return true;
    },
    [createCallMutation, navigate],
  );

  const incomingCall = useCallback((meet: Meet) => {
    openCallWindow(meet.roomId, 'pre_join', { ...meet, type: 'in' });
  }, []);

  const createGroupCall = useCallback(
    async (meet: Meet, close: () => void): Promise<boolean> => {
      let callId: number;
      try {
        callId = await createCallMutation.mutateAsync({ chatId: meet.chatId, roomId: meet.roomId, usersIds: meet.users_ids });
      } catch {
        return false;
      }
      openCallWindow(meet.roomId, 'room', { ...meet, callId, type: 'out' });
      close();
      return true;
    },
    [createCallMutation],
  );

  const goToRoom = useCallback(
    (meet: Meet) => {
      if (!meet.callId) return;
      callApi.sendJoinCall({ call_id: meet.callId, chat_id: meet.chatId });
      navigate(callPathOfAddressData('room', meet), { replace: true });
    },
    [navigate],
  );

  const leftCall = useCallback((data: LeftCallFrame) => callApi.sendLeftCall(data), []);

  const leave = useCallback(
    (meet: Meet | null, rejectAlways: boolean) => {
      if (leftOnce) return false;
      leftOnce = true;
      if (meet?.callId) {
        callApi.sendLeftCall({ call_id: meet.callId, chat_id: meet.chatId });
        // the caller hears one "reject" from this page, also when its answer was one
        if ((rejectAlways || !hostIsRunning()) && !rejectSent)
          sendReject({
            call_id: meet.callId,
            chat_id: meet.chatId,
            room_id: meet.roomId,
            to_user_id: meet.initiatorId,
            from_user_id: viewerId(),
          });
      }
      return true;
    },
    [],
  );

  const closeThisWindow = useCallback(() => {
    const label = currentWindowLabel();
    if (hostIsRunning() && label) void HostWindow.manage(label, { type: 'close' }).catch(() => {});
    else window.close();
  }, []);

  const closeWindow = useCallback(() => {
    if (!leave(current, false)) return;
    closeThisWindow();
  }, [current, leave, closeThisWindow]);

  const closeListener = useCallback(
    (meet: Meet) => {
      const label = currentWindowLabel();
      if (closeListenerMade || !hostIsRunning() || !label) return;
      closeListenerMade = true;
      void webviewHandle(label)
        .onCloseRequested(() => {
          leave(meet, true);
          closeThisWindow();
        })
        .catch(() => {
          closeListenerMade = false;
        });
    },
    [leave, closeThisWindow],
  );

  /** The page going away leaves the call, unless it already has. */
  const leaveOnUnload = useCallback(() => {
    if (leave(current, false) && hostIsRunning()) {
      // the host closes the window itself on unload; nothing more to do
    }
  }, [current, leave]);

  return {
    current,
    openCreateMeet: openCreateMeetInChat,
    outgoingPrivateCall,
    incomingCall,
    createGroupCall,
    goToRoom,
    closeWindow,
    leftCall,
    closeListener,
    leaveOnUnload,
    pending: createCallMutation.isPending,
  };
}

export type UseCall = ReturnType<typeof useCall>;
