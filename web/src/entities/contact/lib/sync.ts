import type { QueryClient } from '@tanstack/react-query';
import { queryClient as windowQueryClient } from '@/shared/configs/query-client';
import { contactKeys } from './constants';

// The backend announces no change of the contact list, so the windows of one session tell one
// another: a change made in one window is fetched again in every other.
const CHANNEL = 'tolvek-contacts';

type Change = { type: 'contacts-changed' };

export async function refetchContacts(client: QueryClient): Promise<void> {
  await Promise.all([
    client.invalidateQueries({ queryKey: contactKeys.contacts }),
    client.invalidateQueries({ queryKey: contactKeys.anyContact }),
    client.invalidateQueries({ queryKey: ['search-employees-and-contacts'] }),
  ]);
}

let channel: BroadcastChannel | null | undefined;

function openChannel(): BroadcastChannel | null {
  if (channel !== undefined) return channel;
  channel = typeof BroadcastChannel === 'undefined' ? null : new BroadcastChannel(CHANNEL);
  if (channel) {
    channel.onmessage = (e: MessageEvent<Change>) => {
      if (e.data?.type === 'contacts-changed') void refetchContacts(windowQueryClient);
    };
  }
  return channel;
}

/** Starts listening for changes made in the other windows. */
export function listenToContactChanges(): void {
  openChannel();
}

/** Tells the other windows that the contacts changed. */
export function announceContactsChanged(): void {
  openChannel()?.postMessage({ type: 'contacts-changed' } satisfies Change);
}
