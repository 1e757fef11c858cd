// The development backend's test surface, for driving what other people and the server do.
export function control(backendUrl: string) {
  const call = async (method: string, path: string, body?: unknown) => {
    const r = await fetch(`${backendUrl}${path}`, {
      method,
      headers: { 'content-type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    if (!r.ok) throw new Error(`${method} ${path}: ${r.status} ${await r.text()}`);
    const text = await r.text();
    return text ? JSON.parse(text) : undefined;
  };
  return {
    /** `dataSet` switches the backend's demo data for this and later resets. */
    reset: (dataSet?: string) => call('POST', '/test/reset', dataSet ? { data_set: dataSet } : {}),
    login: (user: number | string) =>
      call('POST', '/test/login', { user }) as Promise<{ access_token: string; refresh_token: string; session_id: string; user_id: number }>,
    expireTokens: (user: number | string, refresh = false) => call('POST', '/test/expire-tokens', { user, refresh }),
    fail: (rule: { method?: string; path: string; status: number; count?: number; body?: unknown }) => call('POST', '/test/fail', rule),
    clearFailures: () => call('DELETE', '/test/fail'),
    /** Holds the answers of matching requests back for `ms` (count 0: every one), until `letGo`. */
    slow: (rule: { method?: string; path: string; ms: number; count?: number }) => call('POST', '/test/slow', rule),
    letGo: () => call('DELETE', '/test/slow'),
    clearSlow: () => call('DELETE', '/test/slow'),
    as: (user: number | string, action: string, body: unknown) => call('POST', `/test/as/${user}/${action}`, body),
    sessions: (user: number | string) => call('GET', `/test/sessions?user=${user}`),
  };
}

/** Puts a signed-in session straight into the page's storage, for tests not about the sign-in itself. */
export function tokensScript(tokens: { access_token: string; refresh_token: string }) {
  return `localStorage.setItem('viewer_storage', ${JSON.stringify(JSON.stringify({ tokens: { access_token: tokens.access_token, refresh_token: tokens.refresh_token } }))});`;
}
