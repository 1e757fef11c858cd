// Users: the record as the backend sends it and what the screens derive from it.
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

/** The callbacks a person's profile view receives. */
export interface UserCardActions {
  audioCall: () => void;
  videoCall: () => void;
  getChat: () => void;
  mute: () => void;
  delete?: () => void;
  openChangeNameModal?: () => void;
}

export interface CheckExistsAnswer {
  exists: boolean;
}

export interface CheckIdentifierAnswer {
  exists: boolean;
  identifier: string;
}

/** "UserUpdated": some fields of one user changed. */
export interface UserUpdatedFrame {
  event: 'UserUpdated';
  data: { user_id: number; updated_values: Partial<User> };
}
