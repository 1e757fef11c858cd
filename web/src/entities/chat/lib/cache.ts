export { hasPages, pageItems, editPages, withEditedPages, editSingle, mapWhere, filterOut } from '@/shared/lib/query-cache';
