import moment from 'moment';
import { momentLocalZone } from '@/shared/lib/helpers';
import { viewerStore } from '@/entities/viewer';
import type { User, UserDerived, UserProxy } from '../model/types';
import { LAST_ACTIVE_UNKNOWN } from './constants';

function derived(user: User, viewerId: number | undefined): UserDerived {
  return {
    get viewer() {
      return viewerId !== undefined && user.id === viewerId;
    },
    get isDeleted() {
      return !!user.deleted_at;
    },
    get full_name() {
      if (user.contact_name) return user.contact_name;
      if (user.first_name || user.last_name) return `${user.first_name || ''} ${user.last_name || ''}`;
      return user.nickname;
    },
    get formatted_birth() {
      return user.birth ? moment(user.birth, 'YYYY-MM-DD').format('LL') : undefined;
    },
    get formatted_last_active() {
      return user.last_active ? momentLocalZone(user.last_active).calendar() : LAST_ACTIVE_UNKNOWN;
    },
    get networkStatus() {
      return this.viewer || user.is_online ? 'online' : this.formatted_last_active;
    },
  };
}

/**
 * Wraps a user record with its display fields, computed anew on every read; every other field
 * reads through, and the proxy serialises to the plain record.
 */
export function userProxy(user: User | null | undefined): UserProxy | undefined {
  if (!user) return undefined;
  const viewerId = viewerStore.getState().viewer.value?.id;
  const extra = derived(user, viewerId);
  return new Proxy(user, {
    get(target, prop, receiver) {
      if (prop === 'toJSON') return () => target;
      if (typeof prop === 'string' && prop in extra) return (extra as any)[prop];
      return Reflect.get(target, prop, receiver);
    },
    has(target, prop) {
      return prop in extra || prop in target;
    },
  }) as UserProxy;
}
