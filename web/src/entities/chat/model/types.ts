import type { InfiniteData } from '@tanstack/react-query';
import type { Employee, EmployeeProxy } from '@/entities/company';
import type { Message } from '@/entities/message/model/types';
import type { User, UserProxy } from '@/entities/user';

import type { Envelope, PagedEnvelope, PageMeta, ResponseRecord } from '@/shared/lib/axios-client';

export type { Envelope, PageMeta, ResponseRecord };
export type PageEnvelope<T> = PagedEnvelope<T>;

export type PagedEntry<T> = InfiniteData<ResponseRecord<PageEnvelope<T>>, unknown>;

export type ChatRole = 'Owner' | 'Chat member';

export type ChatCall = { id: number; room: string; member_ids: number[] };

export type Chat = {
  id: number;
  name: string;
  avatar?: string | null;
  description?: string | null;
  is_group: boolean;
  company_id: number | null;
  members?: User[];
  employee_members?: Employee[];
  members_count?: number | null;
  employee_members_count?: number | null;
  messages_count?: number;
  permittedReactions?: unknown[];
  draft?: null;
  pending_messages_count: number;
  last_message: Message | null;
  is_muted: boolean;
  chat_pinned?: boolean;
  current_user_role?: ChatRole;
  calls?: ChatCall[];
  /** Set while a call runs in the chat (written by the call area). */
  meetId?: string | null;
  created_at?: string;
  updated_at?: string;
  /** Client only: the typing line shown instead of the last message. */
  typing?: string;
};

export type CurrentShortMember = {
  id: number;
  avatar?: string | null;
  first_name?: string | null;
  last_name?: string | null;
  full_name: string;
};

export type ChatProxyDerived = {
  is_personal: boolean;
  isOwner: boolean;
  secondUser: UserProxy | null;
  secondEmployee: EmployeeProxy | null;
  isDeleted: boolean;
  checkIsMyLastMessage: boolean;
  currentShortMembers: CurrentShortMember[];
  authorLastMessage: string;
  lastMessageTitle: string;
  date: string;
  subtitle: string;
};

export type ChatProxy = Chat & Readonly<ChatProxyDerived>;

export type ChatsTypes = 'all' | 'personal' | 'company';

/** "all", "personal" or "for-company/{id}". */
export type ChatListName = 'all' | 'personal' | `for-company/${number}`;

export type TotalPendingMessages = { total_pending_messages_count: number };

export type ChatFilesType = 'images' | 'videos' | 'audios' | 'voices' | 'documents';

export type { SocketFrame } from '@/shared/hooks/use-web-socket/connection';

export type ChatTabPayload = { type: ChatsTypes; companyId?: number };
