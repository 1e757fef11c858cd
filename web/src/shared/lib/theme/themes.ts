export const Themes = { light: 'light', dark: 'dark' } as const;
export type Themes = (typeof Themes)[keyof typeof Themes];

export const THEME_STORAGE_KEY = 'theme';
export const THEME_ATTRIBUTE = 'data-theme';

export function isTheme(value: unknown): value is Themes {
  return value === Themes.light || value === Themes.dark;
}
