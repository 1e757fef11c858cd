import './palettes.css';
import './base.css';

export { Themes, THEME_STORAGE_KEY, isTheme } from './themes';
export { useTheme, setTheme, applyStoredTheme, type UseThemeReturned } from './use-theme';
export { breakpoints, styleBreakpoints, media, type Breakpoint, type StyleBreakpoint } from './breakpoints';
export { useWidthMediaQuery, useHeightMediaQuery, mediaQueryFor, type MediaQuery } from './media-query';
