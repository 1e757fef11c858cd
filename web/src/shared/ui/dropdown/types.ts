export type { DropdownProps, DropdownTrigger } from './index';
export type { Placement } from './placement';
