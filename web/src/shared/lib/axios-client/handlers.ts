import type { ResponseRecord } from './client';

export type HandledResponse<T> = { data: T | null; status: number; error: '' | 'error' };

export const httpHandlers = {
  response<T = any>(record: ResponseRecord<T> | null | undefined): HandledResponse<T> {
    const status = record?.status ?? 0;
    return status >= 200 && status < 300
      ? { data: record!.data, status, error: '' }
      : { data: null, status, error: 'error' };
  },
};

export type PageMeta = { current_page: number; last_page: number; [field: string]: unknown };

/** A single result. */
export type Envelope<T> = { data: T };
/** A page of a list. */
export type PagedEnvelope<T> = { data: T[]; meta: PageMeta };

/** The page after the last page held, or undefined when it was the last. */
export const getNextPage = (meta: PageMeta | undefined) =>
  meta && meta.current_page < meta.last_page ? meta.current_page + 1 : undefined;

/** The page before the first page held, or undefined when it was the first. */
export const getPreviousPage = (meta: PageMeta | undefined) =>
  meta && meta.current_page > 1 ? meta.current_page - 1 : undefined;
