import type { User, UserProxy } from '@/entities/user';

/** An entry of the viewer's personal contacts. */
export type Contact = {
  /** the contact's own id, not a user id */
  id: number;
  first_name?: string | null;
  last_name?: string | null;
  contact_name?: string | null;
  /** country code first */
  phone?: string | null;
  muted?: boolean;
  /** absent when the number has no account */
  user?: User | null;
  created_at?: string;
  updated_at?: string;
};

export type ContactProxyDerived = {
  full_name: string;
  avatar: string;
  userProxy: UserProxy | null;
};

export type ContactProxy = Omit<Contact, 'avatar'> & Readonly<ContactProxyDerived>;

export type CreateContactBody = { first_name: string; last_name?: string; phone: string };
export type UpdateContactNameBody = { id: number; phone: string; first_name: string; last_name: string };
