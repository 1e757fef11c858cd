export { hasPages, pageItems, editPages, withEditedPages, editSingle, mapWhere, filterOut } from './cache';
export type { PagedEntry } from './cache';
export { record, nextPageOf, previousPageOf, useAction } from './query';
