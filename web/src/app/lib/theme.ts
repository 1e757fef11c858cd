// Minimal stand-in for the theme module: the stored palette name on the root element.
import { useEffect } from 'react';

export function useTheme() {
  useEffect(() => {
    const theme = localStorage.getItem('theme') === 'dark' ? 'dark' : 'light';
    document.documentElement.dataset.theme = theme;
  }, []);
}
