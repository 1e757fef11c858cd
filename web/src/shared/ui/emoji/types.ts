export type { EmojiProps } from './index';
export type { EmojiItemProps } from './item';
export type { EmojiSettings, EmojiPictureStyle } from './settings';
