import { motion } from '@/shared/lib/motion';
import cn from 'classnames';
import { Fragment, memo, type CSSProperties, type HTMLAttributes, type ReactNode } from 'react';
import { regex } from '@/shared/lib/helpers';
import { EmojiItem } from '../emoji/item';
import { emojiSettings, isPictureEmoji } from '../emoji/settings';
import styles from './title.module.css';

export const titleVariants = [
  'H1', 'H2', 'H3B', 'H3R', 'H3S', 'H3M', 'H4S', 'H4M', 'H4R', 'Body16', 'Body14', 'caption1S', 'caption1M', 'caption2S', 'caption2M',
] as const;
export type TitleVariants = (typeof titleVariants)[number];
export type TitleColors = 'red' | 'fixed' | 'green' | 'inactive';

export type TitleProps = Omit<HTMLAttributes<HTMLDivElement>, 'color'> & {
  children?: ReactNode;
  variant?: TitleVariants;
  primary?: boolean;
  color?: TitleColors;
  active?: boolean;
  textAlign?: CSSProperties['textAlign'];
  textWrap?: boolean;
  wordBreak?: boolean;
  width?: CSSProperties['width'];
  overflow?: CSSProperties['overflow'];
  replaceEmoji?: boolean;
  animateTrigger?: unknown;
};

/** Draws each emoji of the text as a picture over the invisible character, which keeps its width. */
export const EmojiText = memo(function EmojiText({ text }: { text: string }) {
  if (emojiSettings.style === 'native') return <>{text}</>;
  return (
    <>
      {text.split(regex.emoji).map((part, i) =>
        part && isPictureEmoji(part) ? (
          <span key={i} className={styles.emoji}>
            {part}
            <EmojiItem emoji={part} size={18} className={styles.emojiPicture} />
          </span>
        ) : (
          <Fragment key={i}>{part}</Fragment>
        ),
      )}
    </>
  );
});

export type TitleLook = Pick<TitleProps, 'variant' | 'primary' | 'color' | 'active' | 'textWrap' | 'wordBreak'>;

const looks = new Map<string, string>();

/**
 * The classes of a `Title` with this look, for a plain element that needs no more than them: one
 * string per look, so many rows share it instead of each joining its own.
 */
export function titleClass({ variant, primary = true, color, active, textWrap, wordBreak }: TitleLook): string {
  const key = `${variant}|${primary}|${color}|${active}|${textWrap}|${wordBreak}`;
  let classes = looks.get(key);
  if (classes === undefined) {
    classes = cn(styles.title, variant && styles[variant], { [styles.secondary]: !primary, [styles.textWrap]: textWrap, [styles.wordBreak]: wordBreak }, color && styles[color], { [styles.active]: active });
    looks.set(key, classes);
  }
  return classes;
}

function Title({
  children,
  variant,
  primary = true,
  color,
  active,
  textAlign = 'left',
  textWrap,
  wordBreak,
  width = '100%',
  overflow = 'hidden',
  replaceEmoji,
  animateTrigger,
  className,
  style,
  ...rest
}: TitleProps) {
  const classes = cn(titleClass({ variant, primary, color, active, textWrap, wordBreak }), className);
  const content = replaceEmoji && typeof children === 'string' ? <EmojiText text={children} /> : children;
  const css: CSSProperties = { textAlign, width, overflow, ...style };
  if (animateTrigger !== undefined) {
    return (
      <motion.div
        key={String(animateTrigger)}
        className={classes}
        style={css}
        initial={{ opacity: 0 }}
        animate={{ opacity: 1 }}
        transition={{ duration: 0.2 }}
        {...(rest as object)}
      >
        {content}
      </motion.div>
    );
  }
  return (
    <div className={classes} style={css} {...rest}>
      {content}
    </div>
  );
}

export default Title;
