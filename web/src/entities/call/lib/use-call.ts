import { useCallback } from 'react';
import { viewerStore } from '@/entities/viewer';
import { getRandomString } from '@/shared/lib/helpers';
import { callStore } from '../model/store';

/** The part of a chat that a call starts from. */
export type CallableChat = {
  id: number;
  name?: string | null;
  avatar?: string | null;
  is_group?: boolean;
  secondUser?: { id: number } | null;
};

/** Asks for a call in a chat: the request goes into the call store, where the call provider takes it up. */
export function openCreateMeet(chat: CallableChat | null | undefined): void {
  if (!chat) return;
  const second = chat.secondUser;
  callStore.getState().createCall.set({
    roomId: getRandomString(30),
    avatar: chat.avatar ?? '',
    name: chat.name ?? '',
    chatId: chat.id,
    initiatorId: viewerStore.getState().viewer.value?.id ?? null,
    users_ids: second ? [second.id] : [],
    isGroup: !!chat.is_group,
  });
}

export function useCall() {
  return { openCreateMeet: useCallback(openCreateMeet, []) };
}
