// A person's record with its display fields.
import { recordProxyKind, type KindState } from '@/shared/lib/record-proxy';
import { viewerAccess } from '@/entities/viewer';
import { momentLocalZone, requireMoment } from '@/shared/lib/helpers';
import type { User, UserProxy, UserProxyDerived } from '../model/types';

type State = KindState<User, { viewerId: number | null | undefined }>;

const isViewer = ({ record, extra }: State) => extra.viewerId != null && record.id === extra.viewerId;
const formattedLastActive = ({ record }: State) =>
  record.last_active ? momentLocalZone(record.last_active).calendar() : 'Был(а) в сети недавно';

// one handler for every user proxy: a long chat makes one for each message that names its author
const userKind = recordProxyKind<User, State['extra'], UserProxyDerived>({
  viewer: isViewer,
  isDeleted: ({ record }) => !!record.deleted_at,
  full_name: ({ record: user }) => {
    if (user.contact_name) return user.contact_name;
    if (user.first_name || user.last_name) return `${user.first_name ?? ''} ${user.last_name ?? ''}`;
    return user.nickname ?? '';
  },
  formatted_birth: ({ record: user }) => (user.birth ? requireMoment()(user.birth.split(' ')[0], 'YYYY-MM-DD').locale('ru').format('LL') : undefined),
  formatted_last_active: formattedLastActive,
  networkStatus: (s) => (isViewer(s) || s.record.is_online ? 'online' : formattedLastActive(s)),
});

export function userProxy(user: User | null | undefined): UserProxy | null {
  if (!user) return null;
  return userKind(user, { viewerId: viewerAccess.getViewerId() });
}
