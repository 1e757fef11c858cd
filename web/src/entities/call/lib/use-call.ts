import { useCallback, useMemo } from 'react';
import { useLocation, useNavigate, useParams } from 'react-router';
import { getRandomString } from '@/shared/lib/helpers';
import { currentWindowLabel, hostIsRunning, HostWindow, windowLabels } from '@/shared/lib/host';
import { WINDOW_SETUP_DELAY, webviewHandle } from '@/shared/hooks/use-native-host';
import { viewerStore } from '@/entities/viewer';
import type { ChatProxy } from '@/entities/chat';
import { callApi } from '../model/api';
import { callStore } from '../model/store';
import type { LeftCallFrame, Meet, Responses } from '../model/types';
import { callPath, callPathOfAddressData, parseCallData, type CallPage } from './call-path';

export const ROOM_ID_LENGTH = 30;

const viewerId = () => Number(viewerStore.getState().viewer.value?.id ?? 0);

/**
 * One window per room: a room whose window is open gets no second one. That window shows the newest call
 * of its room by itself (its page hears the announcement too); here it is only brought to the front.
 */
function createWindow(roomId: string, page: CallPage, meet: Meet): void {
  const url = window.location.origin + callPath(page, meet);
  if (!hostIsRunning()) {
    // a tab named after its room: opening that name again finds the tab instead of making another
    const tab = window.open('', roomId);
    if (!tab) return;
    let fresh = true;
    try {
      fresh = tab.location.href === 'about:blank';
    } catch {
      // not ours to read: leave it be
      fresh = false;
    }
    if (fresh) tab.location.replace(url);
    else tab.focus();
    return;
  }
  if (windowLabels().includes(roomId)) {
    void HostWindow.manage(roomId, { type: 'show' }).catch(() => {});
    void HostWindow.manage(roomId, { type: 'setFocus' }).catch(() => {});
    return;
  }
  HostWindow.createWebview({ label: roomId, url }).then(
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

// A call page leaves each call at most once, whichever way it goes (button, room, close request, unload),
// and says "reject" in it at most once.
const leftCalls = new Set<number>();
const rejectedCalls = new Set<number>();
let closeListenerMade = false;

/** For tests: a new page. */
export function resetCallPageState(): void {
  leftCalls.clear();
  rejectedCalls.clear();
  closeListenerMade = false;
}

/**
 * Who hears this viewer's answers in a call: the caller hears everyone he rang, everyone else hears the
 * caller. Never the viewer himself.
 */
export function otherParty(meet: Pick<Meet, 'initiatorId' | 'users_ids'>, viewer: number = viewerId()): number[] {
  if (viewer !== meet.initiatorId) return [meet.initiatorId];
  return [...new Set(meet.users_ids)].filter((id) => id !== viewer);
}

/** Sends this viewer's answer in a call to the other party; "reject" at most once per call. */
export function respond(meet: Meet, response: Responses): void {
  if (!meet.callId) return;
  if (response === 'reject') {
    if (rejectedCalls.has(meet.callId)) return;
    rejectedCalls.add(meet.callId);
  }
  const from = viewerId();
  for (const to of otherParty(meet, from))
    callApi.sendCallResponse({ call_id: meet.callId, chat_id: meet.chatId, room_id: meet.roomId, to_user_id: to, from_user_id: from, response });
}

/** Sends "LeftCall" for a call unless this page has left it already; true when it did now. */
export function leaveOnce(meet: Meet | null, data?: Partial<LeftCallFrame>): boolean {
  if (!meet?.callId || leftCalls.has(meet.callId)) return false;
  leftCalls.add(meet.callId);
  callApi.sendLeftCall({ call_id: meet.callId, chat_id: meet.chatId, ...data });
  return true;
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

/** True for the address of a call window's page. */
export const isCallAddress = (pathname: string) => /^\/call\/(pre_join|room)\//.test(pathname);

export function useCall() {
  const navigate = useNavigate();
  const { pathname } = useLocation();
  const { call_data } = useParams();
  const current = useMemo(() => parseCallData(call_data), [call_data]);
  const inRoom = pathname.startsWith('/call/room/');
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
      if (openWindows) createWindow(meet.roomId, 'pre_join', data);
      else navigate(callPathOfAddressData('pre_join', data), { replace: true });
      return true;
    },
    [createCallMutation, navigate],
  );

  const incomingCall = useCallback((meet: Meet) => {
    createWindow(meet.roomId, 'pre_join', { ...meet, type: 'in' });
  }, []);

  const createGroupCall = useCallback(
    async (meet: Meet, close: () => void): Promise<boolean> => {
      let callId: number;
      try {
        callId = await createCallMutation.mutateAsync({ chatId: meet.chatId, roomId: meet.roomId, usersIds: meet.users_ids });
      } catch {
        return false;
      }
      createWindow(meet.roomId, 'room', { ...meet, callId, type: 'out' });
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

  /** This window moves to a newer call of its room (announced while it still shows an old one). */
  const followCall = useCallback(
    (meet: Meet) => {
      if (!meet.callId) return;
      leaveOnce(current);
      navigate(callPath('pre_join', { ...meet, type: 'in' }), { replace: true });
    },
    [current, navigate],
  );

  const leftCall = useCallback((data: LeftCallFrame) => callApi.sendLeftCall(data), []);

  const leave = useCallback((meet: Meet | null, rejectAlways: boolean, fromRoom: boolean) => {
    if (!leaveOnce(meet) || !meet) return false;
    // A leaving page says "reject" to the other party once, also when its answer was one. The caller
    // leaving a room does not: whoever else is in it, or still being rung, carries on.
    const callerInRoom = fromRoom && meet.initiatorId === viewerId();
    if ((rejectAlways || !hostIsRunning()) && !callerInRoom) respond(meet, 'reject');
    return true;
  }, []);

  const closeThisWindow = useCallback(() => {
    const label = currentWindowLabel();
    if (hostIsRunning() && label) void HostWindow.manage(label, { type: 'close' }).catch(() => {});
    else window.close();
  }, []);

  const closeWindow = useCallback(() => {
    if (!leave(current, false, inRoom)) return;
    closeThisWindow();
  }, [current, inRoom, leave, closeThisWindow]);

  const closeListener = useCallback(
    (meet: Meet) => {
      const label = currentWindowLabel();
      if (closeListenerMade || !hostIsRunning() || !label) return;
      closeListenerMade = true;
      void webviewHandle(label)
        .onCloseRequested(() => {
          // the call this window shows now, which may be a newer one than at the start
          leave(parseCallData(currentCallData()) ?? meet, true, window.location.pathname.startsWith('/call/room/'));
          closeThisWindow();
        })
        .catch(() => {
          closeListenerMade = false;
        });
    },
    [leave, closeThisWindow],
  );

  return {
    current,
    openCreateMeet: openCreateMeetInChat,
    outgoingPrivateCall,
    incomingCall,
    createGroupCall,
    goToRoom,
    followCall,
    closeWindow,
    leftCall,
    closeListener,
    pending: createCallMutation.isPending,
  };
}

/** The call data of this window's address, as the router would give it. */
function currentCallData(): string | undefined {
  const segment = window.location.pathname.split('/')[3];
  if (!segment) return undefined;
  try {
    return decodeURIComponent(segment);
  } catch {
    return undefined;
  }
}

export type UseCall = ReturnType<typeof useCall>;
