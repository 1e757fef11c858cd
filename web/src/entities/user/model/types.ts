export type UserRole = 'Chat member' | 'Owner';

/** A person as the backend sends it. */
export interface User {
  id: number;
  nickname: string;
  first_name: string;
  last_name: string;
  contact_name: string;
  avatar: string;
  birth: string;
  email: string;
  phone: string;
  about: string;
  is_online: boolean;
  last_active: string;
  created_at: string;
  updated_at: string;
  deleted_at: string | null;
  role?: UserRole;
  muted?: boolean;
}

export interface UserDerived {
  readonly viewer: boolean;
  readonly isDeleted: boolean;
  readonly full_name: string;
  readonly formatted_birth: string | undefined;
  readonly formatted_last_active: string;
  readonly networkStatus: string;
}

export type UserProxy = User & UserDerived;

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
