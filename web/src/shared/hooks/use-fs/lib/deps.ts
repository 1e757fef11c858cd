// What the media cache needs of the session and the endpoints; the composition root hands it in.
export type FsDeps = {
  accessToken: () => string | null | undefined;
  apiBase: () => string;
};

let deps: FsDeps = { accessToken: () => null, apiBase: () => '' };

export function configureFs(provide: FsDeps) {
  deps = provide;
}

export function accessToken(): string | null {
  return deps.accessToken() || null;
}

export function apiBase(): string {
  return deps.apiBase();
}
