export type Tokens = {
  access_token: string;
  refresh_token: string;
};

/** The signed-in user: the profile answer's `user`. */
export type Viewer = {
  id: number;
  nickname?: string | null;
  first_name?: string | null;
  last_name?: string | null;
  /** A path under the API base. */
  avatar?: string | null;
  /** "YYYY-MM-DD", possibly followed by a blank and a time. */
  birth?: string | null;
  email?: string | null;
  phone?: string | null;
  about?: string | null;
  muted?: boolean;
  [field: string]: unknown;
};

export type ViewerDerived = {
  readonly full_avatar_url: string | undefined;
  readonly full_name: string;
  readonly formatted_birth: string | undefined;
};

export type ViewerProxy = Viewer & ViewerDerived;

export type Session = {
  id: string;
  is_current: boolean;
  os_name?: string | null;
  browser?: string | null;
  /** Percent-encoded city. */
  location?: string | null;
  /** Percent-encoded device name. */
  device_name?: string | null;
  updated_at?: string | null;
};

/** A company of the profile answer; its first department's first employee is the viewer's own record there. */
export type ViewerCompany = {
  id: number;
  departments?: { employees?: unknown[]; [field: string]: unknown }[];
  [field: string]: unknown;
};

export type ProfileAnswer<TCompany = ViewerCompany> = {
  user: Viewer;
  session: Session;
  companies: TCompany[];
};

export type EditProfileBody = Partial<{
  nickname: string;
  first_name: string;
  last_name: string;
  email: string;
  /** Unix seconds. */
  birth: number | null;
  about: string;
}>;
