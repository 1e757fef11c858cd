import type { QueryClient } from '@tanstack/react-query';
import { produce } from 'immer';
import { viewerStore } from '@/entities/viewer';
import { chatService } from '@/entities/chat';
import type { SocketFrame } from '@/shared/hooks/use-web-socket/connection';
import type { User, UserUpdatedFrame } from './types';

type Frame = { event?: string; data?: any } | SocketFrame;
type EmployeeMember = { user?: User | null };
type CachedChat = { is_group?: boolean; members?: User[]; employee_members?: EmployeeMember[] };
type Page = { data?: { data?: CachedChat[] } };

/** The person's record as a chat member, and as the account of an employee member of a company chat. */
function patchMembers(chat: CachedChat, userId: number, values: Partial<User>) {
  chat.members?.forEach((m, i) => {
    if (m.id === userId) chat.members![i] = { ...m, ...values };
  });
  chat.employee_members?.forEach((e) => {
    if (e.user?.id === userId) e.user = { ...e.user, ...values };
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
            if (!chat.is_group) patchMembers(chat, userId, values);
          }
        }
      });
    });
  }

  if (openChatId) {
    // whatever the chat's kind: the members of a personal chat and the accounts of a company chat's employees
    queryClient.setQueryData(['get-chat', openChatId], (old: { data?: { data?: CachedChat } } | undefined) => {
      if (!old?.data?.data) return old;
      return produce(old, (draft) => {
        patchMembers(draft.data!.data!, userId, values);
      });
    });
  }
}
