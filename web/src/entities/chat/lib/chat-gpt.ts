import botPicture from '../assets/1-15-10.jpeg';
import { chat_gtp_id } from './constants';
import type { Chat } from '../model/types';

export const chatGptName = 'ChatGPT';

/** The bot picture, one of the client's own images, at the page's own origin. */
export function chatGptAvatar(origin: string = typeof window !== 'undefined' ? window.location.origin : ''): string {
  if (/^(data:|[a-z][a-z0-9+.-]*:\/\/)/i.test(botPicture)) return botPicture;
  return origin + (botPicture.startsWith('/') ? botPicture : `/${botPicture}`);
}

/** The bot's pseudo chat: only drawn as a card, never sent anywhere. */
export function mockChat(): Chat {
  const now = new Date().toISOString();
  return {
    id: chat_gtp_id,
    name: chatGptName,
    avatar: chatGptAvatar(),
    description: '',
    is_group: false,
    company_id: null,
    last_message: null,
    members: [],
    employee_members: [],
    members_count: null,
    employee_members_count: null,
    messages_count: 0,
    pending_messages_count: 0,
    permittedReactions: [],
    draft: null,
    is_muted: false,
    current_user_role: 'Owner',
    chat_pinned: false,
    calls: [],
    created_at: now,
    updated_at: now,
  };
}

/** The bot card is listed while this holds: the setting is on, the viewer has a company, and not "Личные". */
export function chatGptCardVisible(input: { visible: boolean; companies: number; tabTitle: string | undefined; search: string }) {
  if (!input.visible || input.companies < 1 || input.tabTitle === 'Личные') return false;
  return !input.search || chatGptName.toLowerCase().includes(input.search.toLowerCase());
}
