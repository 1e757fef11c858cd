export type { ContextMenuItem, ContextMenuProps } from './index';
