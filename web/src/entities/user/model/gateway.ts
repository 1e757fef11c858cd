import type { QueryClient } from '@tanstack/react-query';
import { produce } from 'immer';
import { viewerStore } from '@/entities/viewer';
import { chatService } from '@/entities/chat';
import type { SocketFrame } from '@/shared/hooks/use-web-socket/connection';
import type { User, UserUpdatedFrame } from './types';

type Frame = { event?: string; data?: any } | SocketFrame;
type Page = { data?: { data?: Array<{ is_group?: boolean; members?: User[] }> } };

function patchMembers(members: User[] | undefined, userId: number, values: Partial<User>) {
  members?.forEach((m, i) => {
    if (m.id === userId) members[i] = { ...m, ...values };
  });
}

/** Keeps the members of cached chats current when a person's record changes. */
export function userGateway(frame: Frame, queryClient: QueryClient): void {
  if (frame?.event !== 'UserUpdated') return;
  const { user_id: userId, updated_values: values } = (frame as UserUpdatedFrame).data ?? ({} as UserUpdatedFrame['data']);
  if (typeof userId !== 'number' || !values || typeof values !== 'object') return;
  const viewerId = viewerStore.getState().viewer.value?.id;
  const openChatId = chatService.getOpenChatId();

  // Only private chats of the 'all' list show another person's record; the viewer's own is left alone there.
  if (userId !== viewerId) {
    queryClient.setQueryData(['get-chats', 'all'], (old: { pages?: Page[] } | undefined) => {
      if (!old?.pages?.length) return old;
      return produce(old, (draft) => {
        for (const page of draft.pages ?? []) {
          for (const chat of page.data?.data ?? []) {
            if (!chat.is_group) patchMembers(chat.members, userId, values);
          }
        }
      });
    });
  }

  if (openChatId) {
    queryClient.setQueryData(['get-chat', openChatId], (old: { data?: { data?: { members?: User[] } } } | undefined) => {
      if (!old?.data?.data) return old;
      return produce(old, (draft) => {
        patchMembers(draft.data!.data!.members, userId, values);
      });
    });
  }
}
