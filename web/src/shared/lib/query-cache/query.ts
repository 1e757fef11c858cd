import { useMutation, useQueryClient, type QueryClient } from '@tanstack/react-query';
import { getNextPage, getPreviousPage, type ResponseRecord } from '@/shared/lib/axios-client';
import type { PagedEnvelope as PageEnvelope } from '@/shared/lib/axios-client';

/** The response record as the cache keeps it. A failed refresh answers nothing: the window signs out. */
export function record<T>(r: ResponseRecord<T> | null): ResponseRecord<T> {
  if (!r) throw new Error('signed out');
  return { status: r.status, data: r.data };
}

/** Paging of every list: older (next) and newer (previous) page from the page's own meta. */
export const nextPageOf = (last: ResponseRecord<PageEnvelope<unknown>>) => getNextPage(last.data.meta) ?? undefined;
export const previousPageOf = (first: ResponseRecord<PageEnvelope<unknown>>) =>
  getPreviousPage(first.data.meta) ?? undefined;

/** A mutation hook over a plain action that takes the page's query client. */
export function useAction<I, R>(action: (qc: QueryClient, input: I) => Promise<R>) {
  const qc = useQueryClient();
  return useMutation({ mutationFn: (input: I) => action(qc, input) });
}
