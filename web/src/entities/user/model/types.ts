// Minimal version for the chat and message models; the users area owns and extends it.
export type UserRole = 'Chat member' | 'Owner';

export type User = {
  id: number;
  nickname?: string;
  first_name?: string | null;
  last_name?: string | null;
  contact_name?: string | null;
  avatar?: string | null;
  birth?: string | null;
  email?: string | null;
  phone?: string | null;
  about?: string | null;
  is_online?: boolean;
  last_active?: string | null;
  created_at?: string;
  updated_at?: string;
  deleted_at?: string | null;
  role?: UserRole;
  muted?: boolean;
};

export type UserProxyDerived = {
  viewer: boolean;
  isDeleted: boolean;
  full_name: string;
  formatted_birth: string | undefined;
  formatted_last_active: string;
  networkStatus: string;
};

export type UserProxy = User & Readonly<UserProxyDerived>;
