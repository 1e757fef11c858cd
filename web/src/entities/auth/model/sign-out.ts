import { onlineManager } from '@tanstack/react-query';
import { viewerApi, viewerStore } from '@/entities/viewer';
import { dropQueryCache } from '@/shared/configs/query-client';
import { fs } from '@/shared/hooks/use-fs';

/** After the server has ended the session: forget the account here, then start afresh. */
export async function clearSignedInState(reload: () => void = () => window.location.reload()): Promise<void> {
  // The session is over: a query that mounts or refetches before the reload (the emptied cache makes every
  // shown one fetch anew) waits instead of asking with the spent tokens.
  onlineManager.setOnline(false);
  try {
    // The snapshot goes first (after a write under way has landed), while the tokens are still
    // stored: no window then writes this account's cache back after it.
    await dropQueryCache();
  } finally {
    // the media cache too, named after the server's addresses: the next account must not see them
    await fs.clearMediaCache().catch((e) => console.error('emptying the media cache failed', e));
    const { tokens, viewer, session } = viewerStore.getState();
    tokens.clear();
    viewer.clear();
    session.clear();
    reload();
  }
}

/**
 * Sign-out and account deletion: the server call first; only when it succeeds is anything cleared.
 * A failure leaves the window signed in, as it was.
 */
export function useSignOut() {
  const logout = viewerApi.handleLogout();
  const remove = viewerApi.handleDeleteAccount();
  const run = (mutation: { mutateAsync: () => Promise<unknown> }) => async () => {
    try {
      await mutation.mutateAsync();
    } catch {
      return false;
    }
    await clearSignedInState();
    return true;
  };
  return { signOut: run(logout), deleteAccount: run(remove), pending: logout.isPending || remove.isPending };
}

