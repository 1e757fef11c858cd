import { regex } from '@/shared/lib/helpers/regex';

export type OnlyType = 'number' | 'letters';

const NUMBER = /^[0-9]*$/;
// Latin and every Russian letter, and hyphens: the same letters as the name rule
const LETTERS = regex.letters;
const HANGUL_FILLER = '\u3164';

/** Whether a new text may replace the field's value. */
export function acceptsText(text: string, onlyType?: OnlyType): boolean {
  if (onlyType === 'number') return NUMBER.test(text);
  if (onlyType === 'letters') return LETTERS.test(text);
  return !text.includes(HANGUL_FILLER);
}

/** The phone field takes digits only, at most ten. */
export function acceptsPhone(text: string): boolean {
  return /^[0-9]{0,10}$/.test(text);
}

export const PHONE_CODE = '+7';
