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

export default function Picker({ onPick }: { onPick: (emoji: string) => void }) {
  const theme = useTheme();
  const native = emojiSettings.style === 'native';
  return (
    <EmojiPicker
      emojiData={data}
      width={300}
      height={400}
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
      getEmojiUrl={native ? undefined : (unified) => `${emojiSettings.pictureBaseUrl}${unified}.png`}
      labels={{ loading: 'Загрузка…', loadingError: 'Не удалось загрузить', retryLoading: 'Повторить', categoryNavigation: 'Категории' }}
      onEmojiClick={(emoji) => onPick(emoji.emoji)}
    />
  );
}
