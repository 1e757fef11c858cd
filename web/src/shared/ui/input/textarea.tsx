import cn from 'classnames';
import { RichTextarea, type RichTextareaHandle } from 'rich-textarea';
import { useEffect, useLayoutEffect, useMemo, useRef, type KeyboardEvent } from 'react';
import { useThrottle } from '@/shared/hooks/use-throttle';
import Emoji from '../emoji';
import Title, { type TitleVariants } from '../title';
import { textareaEnter } from './textarea-keys';
import styles from './textarea.module.css';

export type TextareaProps = {
  value: string;
  textChange?: (text: string) => void;
  pressEnter?: (text: string) => void;
  pressEnterAndCtrl?: (text: string, caret: number) => void;
  lineBreak?: boolean;
  maxRows?: number;
  maxLength?: number;
  placeholder?: string;
  textVariant?: Extract<TitleVariants, 'H4M' | 'H3M'>;
  height?: string;
  focus?: boolean;
  focusTrigger?: unknown[];
  clickAway?: () => void;
  visibleEmoji?: boolean;
  setCursorPosition?: (caret: number) => void;
  /** puts the caret at `at` once the field holds the current text; a new `key` asks again */
  caretRequest?: { at: number; key: number } | null;
};

const MIN_HEIGHT = 20;
const MAX_HEIGHT = 220;

// width changes re-measure at most once every 300 ms for all text areas of the page
const resizeTargets = new Set<() => void>();
const [remeasureAll] = useThrottle(() => resizeTargets.forEach((fit) => fit()), 300);

export function fitHeight(el: HTMLTextAreaElement, initial: string) {
  el.style.height = initial;
  el.style.height = `${Math.min(MAX_HEIGHT, Math.max(MIN_HEIGHT, el.scrollHeight))}px`;
}

export function Textarea({
  value,
  textChange,
  pressEnter,
  pressEnterAndCtrl,
  lineBreak,
  maxRows = 200,
  maxLength,
  placeholder,
  textVariant = 'H4M',
  height = '26px',
  focus,
  focusTrigger = [],
  clickAway,
  visibleEmoji,
  setCursorPosition,
  caretRequest,
}: TextareaProps) {
  const ref = useRef<RichTextareaHandle>(null);
  // the field copies its style to its overlay whenever the object is new, reading the computed
  // style, which makes the browser lay out the whole page first: one object while the height holds
  const fieldStyle = useMemo(() => ({ width: '100%', height }), [height]);
  const wrapperRef = useRef<HTMLDivElement>(null);
  const caret = useRef(value.length);
  const pickerOpen = useRef(false);
  const latest = useRef({ value, textChange, clickAway, setCursorPosition });
  latest.current = { value, textChange, clickAway, setCursorPosition };

  // a caret asked for with a new text is put there as soon as the text is in the field, before
  // the next key press can land at a stale place
  const pendingCaret = useRef<number | null>(null);
  const requested = useRef(caretRequest?.key);
  if (caretRequest && caretRequest.key !== requested.current) {
    requested.current = caretRequest.key;
    pendingCaret.current = caretRequest.at;
    caret.current = caretRequest.at;
  }
  useLayoutEffect(() => {
    if (ref.current) fitHeight(ref.current, height);
    const at = pendingCaret.current;
    if (at !== null && ref.current && ref.current.value === value) {
      pendingCaret.current = null;
      ref.current.setSelectionRange(at, at);
    }
  }, [value, height, caretRequest?.key]);

  useEffect(() => {
    const el = wrapperRef.current;
    if (!el) return;
    const fit = () => ref.current && fitHeight(ref.current, height);
    let lastWidth = el.getBoundingClientRect().width;
    const observer = new ResizeObserver(() => {
      const width = el.getBoundingClientRect().width;
      if (width === lastWidth) return;
      lastWidth = width;
      resizeTargets.add(fit);
      remeasureAll();
    });
    observer.observe(el);
    return () => {
      observer.disconnect();
      resizeTargets.delete(fit);
    };
  }, [height]);

  useEffect(() => {
    if (focus) ref.current?.focus();
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [focus, ...focusTrigger]);

  // a press outside while focused
  useEffect(() => {
    const onPress = (e: MouseEvent) => {
      const el = ref.current;
      if (!el || document.activeElement !== el) return;
      if (wrapperRef.current && e.target instanceof Node && wrapperRef.current.contains(e.target)) return;
      latest.current.clickAway?.();
    };
    document.addEventListener('mousedown', onPress);
    return () => document.removeEventListener('mousedown', onPress);
  }, []);

  const onKeyDown = (e: KeyboardEvent<HTMLTextAreaElement>) => {
    if (e.key !== 'Enter' || e.nativeEvent.isComposing) return;
    e.preventDefault();
    const el = e.currentTarget;
    const result = textareaEnter({
      text: el.value,
      caret: el.selectionStart ?? el.value.length,
      shift: e.shiftKey,
      ctrl: e.ctrlKey,
      lineBreak,
      canChange: !!textChange,
      maxRows,
    });
    if (result.send !== undefined) pressEnter?.(result.send);
    if (result.sendWithCtrl) pressEnterAndCtrl?.(result.sendWithCtrl.text, result.sendWithCtrl.caret);
    if (result.insert && textChange) {
      const { caret: next } = result.insert;
      caret.current = next;
      pendingCaret.current = next;
      textChange(result.insert.text);
      setTimeout(() => {
        if (ref.current) ref.current.scrollTop = ref.current.scrollHeight;
      }, 100);
    }
  };

  const insertEmoji = (emoji: string) => {
    const { value: text, textChange: change } = latest.current;
    if (!change) return;
    const at = Math.min(caret.current, text.length);
    const next = text.slice(0, at) + emoji + text.slice(at);
    change(next);
    caret.current = at + emoji.length;
    requestAnimationFrame(() => {
      ref.current?.focus();
      ref.current?.setSelectionRange(caret.current, caret.current);
    });
  };

  return (
    <div ref={wrapperRef} className={cn(styles.wrapper, { [styles.readOnly]: !textChange })}>
      <div className={cn(styles.area, styles[textVariant])}>
        <RichTextarea
          ref={ref}
          className={cn(styles.textarea, styles[textVariant])}
          style={fieldStyle}
          value={value}
          rows={1}
          maxLength={maxLength}
          placeholder={placeholder}
          spellCheck
          lang="ru"
          aria-label={placeholder ?? 'Сообщение'}
          onChange={(e) => {
            // the caret and the text change together, so that nothing reads a new text with an old caret
            latest.current.setCursorPosition?.(e.target.selectionStart ?? e.target.value.length);
            latest.current.textChange?.(e.target.value);
          }}
          onKeyDown={onKeyDown}
          onBlur={() => {
            if (pickerOpen.current) requestAnimationFrame(() => ref.current?.focus());
          }}
          onSelectionChange={(pos) => {
            caret.current = pos.selectionStart;
            latest.current.setCursorPosition?.(pos.selectionStart);
          }}
        >
          {(text) => (
            <Title variant={textVariant} replaceEmoji wordBreak overflow="visible" style={{ lineHeight: '20px' }}>
              {text}
            </Title>
          )}
        </RichTextarea>
      </div>
      {visibleEmoji && (
        <span className={styles.emoji}>
          <Emoji clickOnEmoji={insertEmoji} openCloseTrigger={(open) => (pickerOpen.current = open)} />
        </span>
      )}
    </div>
  );
}
