import { useEffect, useRef, useState } from 'react';
import EmojiPicker, { Categories, EmojiStyle, Theme, type EmojiData } from 'emoji-picker-react';
import ru from 'emoji-picker-react/data/emojis-ru';
import { useTheme } from '@/shared/lib/theme';
import { hiddenEmojis } from './hidden';
import { emojiSettings } from './settings';

const data = ru as unknown as EmojiData;
const hidden = hiddenEmojis(data.emojis as Record<string, { u: string }[]>);

const categories = [
  { category: Categories.SUGGESTED, name: 'Часто используемые' },
  { category: Categories.SMILEYS_PEOPLE, name: 'Смайлы и люди' },
  { category: Categories.ANIMALS_NATURE, name: 'Животные и природа' },
  { category: Categories.FOOD_DRINK, name: 'Еда и напитки' },
  { category: Categories.TRAVEL_PLACES, name: 'Путешествия и места' },
  { category: Categories.ACTIVITIES, name: 'Деятельность' },
  { category: Categories.OBJECTS, name: 'Объекты' },
];

// How long a probe picture may take before the picker gives up on the picture host.
const PROBE_TIMEOUT = 4000;

type Pictures = 'unknown' | 'loading' | 'ok' | 'failed';
let pictures: Pictures = 'unknown';
const waiting = new Set<() => void>();

/**
 * Whether the picture host answers, asked once per page with one picture: offline, or on a machine
 * that cannot reach it, the picker draws the system's emoji font instead of blank buttons.
 */
function probePictures(): void {
  if (pictures !== 'unknown') return;
  pictures = 'loading';
  const settle = (to: Pictures) => {
    if (pictures !== 'loading') return;
    pictures = to;
    waiting.forEach((f) => f());
  };
  const img = new Image();
  const timer = setTimeout(() => settle('failed'), PROBE_TIMEOUT);
  img.onload = () => {
    clearTimeout(timer);
    settle(img.naturalWidth > 0 ? 'ok' : 'failed');
  };
  img.onerror = () => {
    clearTimeout(timer);
    settle('failed');
  };
  img.src = `${emojiSettings.pictureBaseUrl}1f600.png`;
}
if (typeof window !== 'undefined') {
  // back online: the host gets another chance at the next opening
  window.addEventListener('online', () => {
    if (pictures === 'failed') pictures = 'unknown';
  });
}

/** True while the picker draws the emoji font: by setting, or until the pictures are known to load. */
function useNativeEmoji(): boolean {
  const [, rerender] = useState(0);
  const bySetting = emojiSettings.style === 'native';
  useEffect(() => {
    if (bySetting) return;
    const update = () => rerender((n) => n + 1);
    waiting.add(update);
    probePictures();
    return () => void waiting.delete(update);
  }, [bySetting]);
  return bySetting || pictures !== 'ok';
}

/** The library names its category buttons for screen readers only: a person pointing at one reads it too. */
function useCategoryTooltips() {
  const ref = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const root = ref.current;
    if (!root) return;
    const name = () =>
      root.querySelectorAll<HTMLElement>('[data-epr-part="category-tab"]').forEach((b) => {
        const label = b.getAttribute('aria-label');
        if (label && b.title !== label) b.title = label;
      });
    name();
    const observer = new MutationObserver(name);
    observer.observe(root, { childList: true, subtree: true, attributes: true, attributeFilter: ['aria-label'] });
    return () => observer.disconnect();
  }, []);
  return ref;
}

export type PickerProps = { onPick: (emoji: string) => void; width?: number; height?: number };

export default function Picker({ onPick, width = 300, height = 400 }: PickerProps) {
  const theme = useTheme();
  const native = useNativeEmoji();
  const ref = useCategoryTooltips();
  // an explicit undefined would replace the picker's own address maker, which its click handler calls
  const pictures = native ? {} : { getEmojiUrl: (unified: string) => `${emojiSettings.pictureBaseUrl}${unified}.png` };
  return (
    <div ref={ref}>
      <EmojiPicker
        key={native ? 'native' : 'pictures'}
        emojiData={data}
        width={width}
        height={height}
        theme={theme.value === 'dark' ? Theme.DARK : Theme.LIGHT}
        searchDisabled
        skinTonesDisabled
        previewConfig={{ showPreview: false }}
        suggestedEmojisMode="frequent"
        emojiVersion="5.0"
        categories={categories}
        hiddenEmojis={hidden}
        lazyLoadEmojis
        emojiStyle={native ? EmojiStyle.NATIVE : EmojiStyle.APPLE}
        {...pictures}
        labels={{ loading: 'Загрузка…', loadingError: 'Не удалось загрузить', retryLoading: 'Повторить', categoryNavigation: 'Категории' }}
        onEmojiClick={(emoji) => onPick(emoji.emoji)}
      />
    </div>
  );
}
