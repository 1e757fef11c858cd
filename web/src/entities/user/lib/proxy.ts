// A person's record with its display fields.
import moment from 'moment';
import { createRecordProxy } from '@/shared/lib/record-proxy';
import { viewerAccess } from '@/entities/viewer';
import { momentLocalZone } from '@/shared/lib/helpers';
import type { User, UserProxy, UserProxyDerived } from '../model/types';

export function userProxy(user: User | null | undefined): UserProxy | null {
  if (!user) return null;
  const viewerId = viewerAccess.getViewerId();
  const formattedLastActive = () =>
    user.last_active ? momentLocalZone(user.last_active).calendar() : 'Был(а) в сети недавно';
  return createRecordProxy<User, UserProxyDerived>(user, {
    viewer: () => viewerId != null && user.id === viewerId,
    isDeleted: () => !!user.deleted_at,
    full_name: () => {
      if (user.contact_name) return user.contact_name;
      if (user.first_name || user.last_name) return `${user.first_name ?? ''} ${user.last_name ?? ''}`;
      return user.nickname ?? '';
    },
    formatted_birth: () => (user.birth ? moment(user.birth.split(' ')[0], 'YYYY-MM-DD').locale('ru').format('LL') : undefined),
    formatted_last_active: formattedLastActive,
    networkStatus: () =>
      (viewerId != null && user.id === viewerId) || user.is_online ? 'online' : formattedLastActive(),
  });
}
