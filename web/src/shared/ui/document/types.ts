export type { DocumentProps, DocumentListProps } from './index';
