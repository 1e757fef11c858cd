/**
 * Where emoji pictures come from. Users get the picker's Apple-style pictures from the public
 * package host; a build or a test can choose the system's own emoji font ("native") or another
 * picture host through VITE_EMOJI_STYLE and VITE_EMOJI_PICTURE_URL.
 */
export type EmojiPictureStyle = 'apple' | 'native';

export type EmojiSettings = {
  style: EmojiPictureStyle;
  /** a folder address ending in "/", holding "<lower-case hex code point>.png" pictures */
  pictureBaseUrl: string;
};

const env = import.meta.env as Record<string, string | undefined>;

export const emojiSettings: EmojiSettings = {
  style: env.VITE_EMOJI_STYLE === 'native' ? 'native' : 'apple',
  pictureBaseUrl: env.VITE_EMOJI_PICTURE_URL || 'https://cdn.jsdelivr.net/npm/emoji-datasource-apple/img/apple/64/',
};

export function configureEmoji(settings: Partial<EmojiSettings>) {
  Object.assign(emojiSettings, settings);
}

/** The picture of an emoji: chosen by its first code point only. */
export function emojiPictureUrl(emoji: string, settings: EmojiSettings = emojiSettings): string {
  const first = emoji.codePointAt(0);
  if (first === undefined) return '';
  return `${settings.pictureBaseUrl}${first.toString(16).toLowerCase()}.png`;
}

/** A character outside the Basic Multilingual Plane that is shown as an emoji by default. */
export function isPictureEmoji(part: string): boolean {
  const cp = part.codePointAt(0);
  return cp !== undefined && cp > 0xffff && /\p{Emoji_Presentation}/u.test(part);
}
