import { useCallback, useLayoutEffect, useSyncExternalStore } from 'react';
import { THEME_ATTRIBUTE, THEME_STORAGE_KEY, Themes, isTheme } from './themes';

export type UseThemeReturned = {
  value: Themes;
  set: (theme: Themes) => void;
};

function readStored(): Themes | null {
  try {
    const stored = localStorage.getItem(THEME_STORAGE_KEY);
    return isTheme(stored) ? stored : null;
  } catch {
    return null;
  }
}

function store(theme: Themes) {
  try {
    localStorage.setItem(THEME_STORAGE_KEY, theme);
  } catch {
    // storage full or disabled: the theme still applies for this page
  }
}

const root = () => document.documentElement;

// One value per page, so every component that reads the theme sees the same one.
let current: Themes | null = null;
const listeners = new Set<() => void>();

function getCurrent(): Themes {
  if (current === null) current = readStored() ?? Themes.light;
  return current;
}

function setCurrent(theme: Themes) {
  if (current === theme) return;
  current = theme;
  listeners.forEach((listener) => listener());
}

function subscribe(listener: () => void) {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}

/** Applies the stored theme (or "light", which is then stored) to the root element. */
export function applyStoredTheme() {
  const stored = readStored();
  const theme = stored ?? Themes.light;
  if (root().getAttribute(THEME_ATTRIBUTE) !== theme) root().setAttribute(THEME_ATTRIBUTE, theme);
  if (!stored) store(theme);
  setCurrent(theme);
}

export function setTheme(theme: Themes) {
  if (!isTheme(theme)) return;
  if (root().getAttribute(THEME_ATTRIBUTE) !== theme) {
    root().setAttribute(THEME_ATTRIBUTE, theme);
    store(theme);
  }
  setCurrent(theme);
}

export function useTheme(): UseThemeReturned {
  const value = useSyncExternalStore(subscribe, getCurrent, getCurrent);

  // Before the first paint, so a stored dark theme never flashes light.
  useLayoutEffect(() => {
    applyStoredTheme();
  }, []);

  const set = useCallback((theme: Themes) => setTheme(theme), []);
  return { value, set };
}

/** Forgets the page's theme value; for tests that start a page afresh. */
export function resetThemeState() {
  current = null;
}
