import cn from 'classnames';
import { useState } from 'react';
import { useImgSrc } from '@/shared/hooks/use-img-src';
import { emojiPictureUrl, emojiSettings } from './settings';
import styles from './emoji.module.css';

export type EmojiItemProps = {
  emoji: string;
  size?: number;
  clickOnEmoji?: (emoji: string) => void;
  className?: string;
};

// Pictures that failed to load: later ones of the same address draw the character at once, so that
// a user offline does not pay a request and a broken picture for every emoji of every new bubble.
// Going online again gives them another chance.
const failedPictures = new Set<string>();
if (typeof window !== 'undefined') window.addEventListener('online', () => failedPictures.clear());

function NativeItem({ emoji, size, classes, onClick }: { emoji: string; size: number; classes: string; onClick?: () => void }) {
  return (
    <span className={cn(classes, styles.native)} style={{ width: size, height: size, fontSize: size * 0.9 }} onClick={onClick} role="img" aria-label={emoji}>
      {emoji}
    </span>
  );
}

function PictureItem({ emoji, size, classes, onClick }: { emoji: string; size: number; classes: string; onClick?: () => void }) {
  const url = emojiPictureUrl(emoji);
  const [failedUrl, setFailedUrl] = useState<string | null>(null);
  const pictureRef = useImgSrc(url);
  if (failedUrl === url || failedPictures.has(url)) return <NativeItem emoji={emoji} size={size} classes={classes} onClick={onClick} />;
  return (
    <img
      ref={pictureRef}
      className={classes}
      alt={emoji}
      width={size}
      height={size}
      loading="lazy"
      draggable={false}
      onClick={onClick}
      onError={() => {
        failedPictures.add(url);
        setFailedUrl(url);
      }}
    />
  );
}

export function EmojiItem({ emoji, size = 18, clickOnEmoji, className }: EmojiItemProps) {
  const onClick = clickOnEmoji ? () => clickOnEmoji(emoji) : undefined;
  const classes = cn(styles.item, { [styles.clickable]: clickOnEmoji }, className);
  const Item = emojiSettings.style === 'native' ? NativeItem : PictureItem;
  return <Item emoji={emoji} size={size} classes={classes} onClick={onClick} />;
}
