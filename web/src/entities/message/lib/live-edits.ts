import type { QueryClient } from '@tanstack/react-query';
import { messageKeys } from './constants';

/**
 * Changes made to a chat's message entry while a request of that entry runs. The request's answer
 * is merged into the entry as it stood when the request began (an older page is added to the pages
 * of that moment, a refetch replaces them), so a message that came by socket meanwhile, a delete,
 * a read mark or a settled send would be lost when it lands. Each change is kept until the answer
 * has landed and is then made once more on the new entry; the changes look at the entry when they
 * run, so making one again does nothing where the answer already holds it.
 */
type Journal = Map<number, (() => void)[]>;
const journals = new WeakMap<QueryClient, Journal>();
const ENTRY = messageKeys.allMessages()[0];

function journalOf(qc: QueryClient): Journal {
  let journal = journals.get(qc);
  if (journal) return journal;
  const own: Journal = new Map();
  journals.set(qc, own);
  qc.getQueryCache().subscribe((event) => {
    if (event.type !== 'updated') return;
    const [name, chatId] = event.query.queryKey;
    if (name !== ENTRY || typeof chatId !== 'number' || event.query.queryKey.length !== 2) return;
    // a change of our own while the request still runs keeps the list; so does a request that goes on
    if (event.query.state.fetchStatus !== 'idle') return;
    const ops = own.get(chatId);
    if (!ops) return;
    own.delete(chatId);
    // an answer that landed wrote over the entry; a failed or cancelled one left our changes in place
    const { action } = event;
    if (action.type === 'success' && !action.manual) ops.forEach((op) => op());
  });
  return own;
}

/** Makes a change to the chat's message entry now, and again once a request running now has landed. */
export function liveEdit(qc: QueryClient, chatId: number, change: () => void): void {
  change();
  const status = qc.getQueryState(messageKeys.messages(chatId))?.fetchStatus;
  if (!status || status === 'idle') return;
  const journal = journalOf(qc);
  const ops = journal.get(chatId) ?? [];
  ops.push(change);
  journal.set(chatId, ops);
}
