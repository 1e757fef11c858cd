import { createRecordProxy } from '@/shared/lib/record-proxy';
import { employeeProxy, type Employee } from '@/entities/company';
import { userProxy, type User } from '@/entities/user';
import { dateConverter, getEnding, viewerAccess } from './core-access';
import type { Chat, ChatProxy, ChatProxyDerived, CurrentShortMember } from '../model/types';

const MEDIA_TITLES: Record<string, string> = {
  images: 'Фотография',
  audios: 'Аудио',
  videos: 'Видео',
  voices: 'Голосовое',
  documents: 'Файл',
};

const shortName = (m: { contact_name?: string | null; first_name?: string | null; last_name?: string | null }) =>
  m.contact_name ? m.contact_name : `${m.first_name ?? ''} ${m.last_name ?? ''}`;

function secondUserOf(chat: Chat, viewerId: number | null): User | null {
  if (chat.is_group) return null;
  return chat.members?.find((m) => m.id !== viewerId) ?? null;
}

function secondEmployeeOf(chat: Chat, viewerId: number | null): Employee | null {
  if (chat.is_group) return null;
  return chat.employee_members?.find((e) => !e.user || e.user.id !== viewerId) ?? null;
}

export function chatProxy(chat: Chat | null | undefined): ChatProxy | null {
  if (!chat) return null;
  const viewerId = viewerAccess.getViewerId();

  const secondUser = () => {
    const user = secondUserOf(chat, viewerId);
    if (user) return userProxy(user);
    return employeeProxy(secondEmployeeOf(chat, viewerId))?.userProxy ?? null;
  };
  const secondEmployee = () => employeeProxy(secondEmployeeOf(chat, viewerId));
  // the second user falls back to the second employee's account, so a company chat's deleted account counts
  const isDeleted = () => !!(secondEmployee()?.isDeleted || secondUser()?.isDeleted);
  const checkIsMyLastMessage = () => {
    const authorId = (chat.last_message?.author as User | undefined)?.id;
    return authorId !== undefined && authorId === viewerId;
  };

  return createRecordProxy<Chat, ChatProxyDerived>(chat, {
    is_personal: () => !chat.company_id,
    isOwner: () => chat.current_user_role === 'Owner',
    secondUser,
    secondEmployee,
    isDeleted,
    checkIsMyLastMessage,
    currentShortMembers: () => {
      if (!chat.company_id) {
        return (chat.members ?? []).map<CurrentShortMember>((m) => ({
          id: m.id,
          avatar: m.avatar,
          first_name: m.first_name,
          last_name: m.last_name,
          full_name: shortName(m),
        }));
      }
      return (chat.employee_members ?? []).map<CurrentShortMember>((e) => ({
        id: e.user ? e.user.id : e.id,
        avatar: e.avatar,
        first_name: e.first_name,
        last_name: e.last_name,
        full_name: shortName(e as Employee & { contact_name?: string | null }),
      }));
    },
    authorLastMessage: () => {
      if (checkIsMyLastMessage()) return 'Вы';
      const author = chat.last_message?.author as User | undefined;
      return author?.contact_name || author?.first_name || author?.last_name || '';
    },
    lastMessageTitle: () => {
      if (chat.typing) return chat.typing;
      const last = chat.last_message;
      if (!last) return '';
      return MEDIA_TITLES[last.type] ?? last.text ?? '';
    },
    date: () => (chat.last_message ? dateConverter(chat.last_message.created_at) : ''),
    subtitle: () => {
      if (chat.typing) return chat.typing;
      if (chat.is_group) {
        const n = chat.members?.length || chat.employee_members?.length || 0;
        return `${n} ${getEnding(n, ['участник', 'участника', 'участников'])}`;
      }
      if (isDeleted()) return 'Удаленный аккаунт';
      const user = secondUser();
      const employeeUser = secondEmployee()?.userProxy;
      return user?.networkStatus || employeeUser?.networkStatus || user?.formatted_last_active || '';
    },
  });
}
