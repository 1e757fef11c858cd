import type { Meet } from '../model/types';

export type CallPage = 'pre_join' | 'room';

/**
 * The path of a call window: the call as JSON in one path segment. "/" of the avatar becomes "|" (the
 * address form of the call data), and the whole text is percent-encoded so names with "/", "?" or "#"
 * keep the call in one segment.
 */
export function callPath(page: CallPage, meet: Meet): string {
  const data = { ...meet, avatar: (meet.avatar ?? '').replaceAll('/', '|') };
  return `/call/${page}/${encodeURIComponent(JSON.stringify(data))}`;
}

/** The same path for call data read from an address: its avatar is already in the "|" form. */
export function callPathOfAddressData(page: CallPage, meet: Meet): string {
  return `/call/${page}/${encodeURIComponent(JSON.stringify(meet))}`;
}

const isNum = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);

/** Reads the call data of a route parameter (the router gives it decoded); null when it is not a call. */
export function parseCallData(text: string | undefined): Meet | null {
  if (!text) return null;
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return null;
  }
  if (!value || typeof value !== 'object') return null;
  const m = value as Record<string, unknown>;
  if (typeof m.roomId !== 'string' || !/^[A-Za-z0-9]{1,64}$/.test(m.roomId)) return null;
  if (!isNum(m.chatId) || !isNum(m.initiatorId)) return null;
  return {
    roomId: m.roomId,
    chatId: m.chatId,
    callId: isNum(m.callId) ? m.callId : undefined,
    avatar: typeof m.avatar === 'string' ? m.avatar : '',
    name: typeof m.name === 'string' ? m.name : '',
    initiatorId: m.initiatorId,
    users_ids: Array.isArray(m.users_ids) ? m.users_ids.filter(isNum) : [],
    type: m.type === 'in' || m.type === 'out' ? m.type : undefined,
  };
}

/** The avatar as a server path again. */
export const avatarOfAddressData = (avatar: string) => avatar.replaceAll('|', '/');
