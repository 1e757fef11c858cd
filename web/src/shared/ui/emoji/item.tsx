import cn from 'classnames';
import { emojiPictureUrl, emojiSettings } from './settings';
import styles from './emoji.module.css';

export type EmojiItemProps = {
  emoji: string;
  size?: number;
  clickOnEmoji?: (emoji: string) => void;
  className?: string;
};

export function EmojiItem({ emoji, size = 18, clickOnEmoji, className }: EmojiItemProps) {
  const onClick = clickOnEmoji ? () => clickOnEmoji(emoji) : undefined;
  const classes = cn(styles.item, { [styles.clickable]: clickOnEmoji }, className);
  if (emojiSettings.style === 'native') {
    return (
      <span className={cn(classes, styles.native)} style={{ width: size, height: size, fontSize: size * 0.9 }} onClick={onClick} role="img" aria-label={emoji}>
        {emoji}
      </span>
    );
  }
  return (
    <img className={classes} src={emojiPictureUrl(emoji)} alt={emoji} width={size} height={size} loading="lazy" draggable={false} onClick={onClick} />
  );
}
