export type { AvatarProps } from './avatar';
export type { AvatarChangeProps, AvatarChangeActions } from './change';
