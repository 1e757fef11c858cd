import { createRecordProxy } from '@/shared/lib/record-proxy';
import { userProxy } from '@/entities/user';
import type { Contact, ContactProxy, ContactProxyDerived } from '../model/types';

export function contactProxy(contact: Contact | null | undefined): ContactProxy | null {
  if (!contact) return null;
  return createRecordProxy<Contact, ContactProxyDerived>(contact, {
    full_name: () => contact.contact_name || `${contact.first_name ?? ''} ${contact.last_name ?? ''}`,
    avatar: () => contact.user?.avatar ?? '',
    userProxy: () => userProxy(contact.user),
  }) as ContactProxy;
}
