export type { CardProps, CardSize, CardListItem, CardListProps, CardListSelected } from './index';
