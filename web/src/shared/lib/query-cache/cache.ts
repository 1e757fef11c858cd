import type { QueryClient, QueryKey } from '@tanstack/react-query';
import type { InfiniteData } from '@tanstack/react-query';
import type { Envelope, PagedEnvelope, ResponseRecord } from '@/shared/lib/axios-client';

/** A paged (infinite) cache entry: its pages are response records of list pages. */
export type PagedEntry<T> = InfiniteData<ResponseRecord<PagedEnvelope<T>>, unknown>;

/** True for an infinite-query value that holds at least one page. */
export function hasPages<T>(value: unknown): value is PagedEntry<T> {
  return !!value && Array.isArray((value as PagedEntry<T>).pages) && (value as PagedEntry<T>).pages.length > 0;
}

/** Items of a page as cached: the body's `data`. */
export const pageItems = <T>(page: PagedEntry<T>['pages'][number] | undefined): T[] => page?.data?.data ?? [];

/**
 * Gives a paged entry a new version in which `edit` has run over the items of every page.
 * An entry that is absent or has no pages is left alone. Pages whose items come back as the
 * same array keep their identity.
 */
export function editPages<T>(
  qc: QueryClient,
  key: QueryKey,
  edit: (items: T[], pageIndex: number, pageCount: number) => T[],
): void {
  const value = qc.getQueryData<PagedEntry<T>>(key);
  if (!hasPages<T>(value)) return;
  qc.setQueryData<PagedEntry<T>>(key, withEditedPages(value, edit));
}

export function withEditedPages<T>(
  value: PagedEntry<T>,
  edit: (items: T[], pageIndex: number, pageCount: number) => T[],
): PagedEntry<T> {
  let changed = false;
  const pages = value.pages.map((page, i) => {
    const items = pageItems(page);
    const next = edit(items, i, value.pages.length);
    if (next === items) return page;
    changed = true;
    return { ...page, data: { ...page.data, data: next } };
  });
  return changed ? { ...value, pages } : value;
}

/** Edits the body's `data` of a cached single result (`get-chat` and the like); absent entries stay absent. */
export function editSingle<T>(qc: QueryClient, key: QueryKey, edit: (item: T) => T): void {
  const value = qc.getQueryData<ResponseRecord<Envelope<T>>>(key);
  if (!value?.data?.data) return;
  const next = edit(value.data.data);
  if (next === value.data.data) return;
  qc.setQueryData<ResponseRecord<Envelope<T>>>(key, { ...value, data: { ...value.data, data: next } });
}

/** Replaces the items that match by a new version; the array keeps its identity when nothing matched. */
export function mapWhere<T>(items: T[], match: (item: T) => boolean, change: (item: T) => T): T[] {
  let changed = false;
  const next = items.map((item) => {
    if (!match(item)) return item;
    changed = true;
    return change(item);
  });
  return changed ? next : items;
}

export function filterOut<T>(items: T[], drop: (item: T) => boolean): T[] {
  const next = items.filter((item) => !drop(item));
  return next.length === items.length ? items : next;
}
