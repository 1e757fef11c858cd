export { record, nextPageOf, previousPageOf, useAction } from '@/shared/lib/query-cache';
