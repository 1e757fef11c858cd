import { requireMoment } from '@/shared/lib/helpers';
import { appService } from '@/entities/app';
import { isAbsoluteUrl, joinUrl } from '@/shared/lib/axios-client';
import type { Viewer, ViewerProxy } from '../model/types';


function derived(viewer: Viewer, field: PropertyKey): { hit: boolean; value?: unknown } {
  switch (field) {
    case 'full_avatar_url': {
      const avatar = viewer.avatar;
      if (!avatar) return { hit: true, value: undefined };
      if (isAbsoluteUrl(avatar)) return { hit: true, value: avatar };
      return { hit: true, value: joinUrl(appService.getUrls().backBaseURL, avatar) };
    }
    case 'full_name':
      return { hit: true, value: `${viewer.first_name ?? ''} ${viewer.last_name ?? ''}` };
    case 'formatted_birth': {
      if (!viewer.birth) return { hit: true, value: undefined };
      const date = requireMoment()(viewer.birth.slice(0, 10), 'YYYY-MM-DD', true);
      return { hit: true, value: date.isValid() ? date.locale('ru').format('LL') : undefined };
    }
    case 'toJSON':
      return { hit: true, value: () => viewer };
    default:
      return { hit: false };
  }
}

/** Wraps a viewer record; derived fields are computed on every read and never serialised. */
export function viewerProxy(viewer: Viewer | null | undefined): ViewerProxy | null {
  if (!viewer) return null;
  return new Proxy(viewer, {
    get(target, field, receiver) {
      const d = derived(target, field);
      return d.hit ? d.value : Reflect.get(target, field, receiver);
    },
    has(target, field) {
      return field === 'full_avatar_url' || field === 'full_name' || field === 'formatted_birth' || Reflect.has(target, field);
    },
  }) as ViewerProxy;
}
