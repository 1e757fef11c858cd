import { AnimatePresence, motion } from '@/shared/lib/motion';
import cn from 'classnames';
import { useEffect, useRef, useState, type CSSProperties, type InputHTMLAttributes, type KeyboardEvent } from 'react';
import { animationVariants } from '../animation';
import Icons from '../icons';
import type { BaseIconsVariants } from '../icons/base-icons';
import type { UseReturnedType } from './use-input';
import styles from './input.module.css';

export type InputProps = Partial<UseReturnedType> &
  Omit<InputHTMLAttributes<HTMLInputElement>, 'value' | 'onChange' | 'onFocus' | 'size' | 'width' | 'height' | 'prefix'> & {
    title?: string;
    prefixIcon?: BaseIconsVariants;
    prefix?: string;
    clearIcon?: boolean;
    size?: 's' | 'm';
    width?: CSSProperties['width'];
    height?: CSSProperties['height'];
    rows?: number;
  };

/** Inserts a line break at the caret while the text has fewer lines than allowed. */
export function breakLine(text: string, caret: number, maxLines: number): string | null {
  if (text.split('\n').length >= maxLines) return null;
  return text.slice(0, caret) + '\n' + text.slice(caret);
}

function Input({
  value = '',
  error,
  errorTitle,
  onChange,
  clear,
  onFocus,
  focus,
  title,
  prefixIcon,
  prefix,
  clearIcon,
  size = 's',
  width = '100%',
  height,
  rows = 1,
  placeholder,
  maxLength,
  type = 'text',
  className,
  // state fields that are not element attributes
  reload: _reload,
  asyncValidate: _asyncValidate,
  setError: _setError,
  setValue,
  callbackPhone: _callbackPhone,
  ...rest
}: InputProps) {
  const [focused, setFocused] = useState(false);
  const boxRef = useRef<HTMLDivElement>(null);
  const fieldRef = useRef<HTMLInputElement & HTMLTextAreaElement>(null);
  const focusRef = useRef(focus);
  focusRef.current = focus;

  // a press outside the box while focused reports the field as left
  useEffect(() => {
    if (!focused) return;
    const onPress = (e: MouseEvent) => {
      if (boxRef.current && e.target instanceof Node && boxRef.current.contains(e.target)) return;
      focusRef.current?.(false);
    };
    document.addEventListener('mousedown', onPress);
    return () => document.removeEventListener('mousedown', onPress);
  }, [focused]);

  const search = prefixIcon === 'search';
  const multiline = rows > 1;

  const onKeyDown = (e: KeyboardEvent<HTMLTextAreaElement>) => {
    if (e.key !== 'Enter') return;
    e.preventDefault();
    if (!(e.shiftKey || e.ctrlKey)) return;
    const el = e.currentTarget;
    const next = breakLine(el.value, el.selectionStart ?? el.value.length, rows);
    if (next === null) return;
    const caret = (el.selectionStart ?? el.value.length) + 1;
    if (setValue) setValue(next);
    requestAnimationFrame(() => fieldRef.current?.setSelectionRange(caret, caret));
  };

  const fieldProps = {
    ref: fieldRef,
    className: styles.field,
    value,
    onChange,
    placeholder: search ? 'Поиск' : placeholder,
    maxLength,
    onFocus: () => {
      setFocused(true);
      onFocus?.();
      focusRef.current?.(true);
    },
    onBlur: () => setFocused(false),
    'aria-invalid': error || undefined,
    'aria-label': title ?? (search ? 'Поиск' : placeholder),
  };

  return (
    <div className={cn(styles.wrapper, className)} style={{ width }}>
      {title && <label className={styles.label}>{title}</label>}
      <div
        ref={boxRef}
        className={cn(styles.box, {
          [styles.m]: size === 'm',
          [styles.focused]: focused,
          [styles.invalid]: error,
          [styles.search]: search,
          [styles.multiline]: multiline,
        })}
        style={{ height: multiline ? undefined : height }}
        onClick={() => fieldRef.current?.focus()}
      >
        {prefixIcon && (
          <span className={styles.prefixIcon}>
            <Icons variant={prefixIcon} />
          </span>
        )}
        {prefix && <span className={styles.prefix}>{prefix}</span>}
        {multiline ? (
          <textarea {...fieldProps} rows={rows} style={{ height: rows * 26 }} onKeyDown={onKeyDown} {...(rest as object)} />
        ) : type === 'date' ? (
          // the engine draws its own "дд.мм.гггг" in an empty date field and never the placeholder: the
          // placeholder is laid over the field until the field is focused or filled
          <span className={styles.dateField}>
            <input {...fieldProps} className={cn(styles.field, { [styles.dateEmpty]: !value && !focused && placeholder })} type={type} {...rest} />
            {!value && !focused && placeholder && (
              <span className={styles.datePlaceholder} aria-hidden="true" data-testid="date-placeholder">
                {placeholder}
              </span>
            )}
          </span>
        ) : (
          <input {...fieldProps} type={type} {...rest} />
        )}
        {clearIcon && value && focused && (
          <button
            className={styles.clear}
            title="Очистить" aria-label="Очистить"
            onMouseDown={(e) => e.preventDefault()}
            onClick={(e) => {
              e.stopPropagation();
              clear?.();
            }}
          >
            <Icons variant="close" size={20} />
          </button>
        )}
      </div>
      <AnimatePresence initial={false}>
        {error && errorTitle && (
          <motion.div className={styles.errorText} {...animationVariants.autoHeight} role="alert">
            {errorTitle}
          </motion.div>
        )}
      </AnimatePresence>
    </div>
  );
}

export default Input;
