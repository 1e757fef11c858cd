import { QueryClient } from '@tanstack/react-query';
import { viewerStore } from '@/entities/viewer';
import type { Chat, PagedEntry } from '@/entities/chat/model/types';
import type { Message } from '@/entities/message/model/types';
import type { User } from '@/entities/user';

export const VIEWER_ID = 1;
export const SESSION_ID = 'session-1';

export function signIn(id: number | null = VIEWER_ID, sessionId: string | null = SESSION_ID) {
  viewerStore.setStateOutsideComponent({
    viewer: id == null ? null : { id },
    session: sessionId == null ? null : { id: sessionId, is_current: true },
  });
}

export const user = (id: number, extra: Partial<User> = {}): User => ({
  id,
  nickname: `user${id}`,
  first_name: `First${id}`,
  last_name: `Last${id}`,
  contact_name: '',
  ...extra,
});

export const chat = (id: number, extra: Partial<Chat> = {}): Chat => ({
  id,
  name: `chat ${id}`,
  is_group: false,
  company_id: null,
  members: [user(VIEWER_ID), user(100 + id)],
  pending_messages_count: 0,
  last_message: null,
  is_muted: false,
  ...extra,
});

export const message = (id: number, extra: Partial<Message> = {}): Message => ({
  id,
  chat_id: 1,
  text: `text ${id}`,
  type: 'text',
  author: user(2),
  is_read: true,
  users_have_read: [],
  created_at: new Date(Date.UTC(2026, 0, 10, 10, 0, id % 60)).toISOString(),
  ...extra,
});

/** A paged entry as the query cache keeps it: response records of `{data, meta}` bodies. */
export function paged<T>(pages: T[][], firstPage = 1, lastPage = pages.length + firstPage - 1): PagedEntry<T> {
  return {
    pages: pages.map((items, i) => ({
      status: 200,
      data: { data: items, meta: { current_page: firstPage + i, last_page: lastPage } },
    })),
    pageParams: pages.map((_, i) => firstPage + i),
  };
}

export const single = <T>(item: T) => ({ status: 200, data: { data: item } });

export const newClient = () => new QueryClient({ defaultOptions: { queries: { retry: 0, gcTime: Infinity } } });

export function items<T>(qc: QueryClient, key: readonly unknown[]): T[][] | undefined {
  return qc.getQueryData<PagedEntry<T>>(key)?.pages.map((p) => p.data.data);
}

export const ids = (pages: { id: number }[][] | undefined) => pages?.map((p) => p.map((x) => x.id));
