/** The plain local-storage keys; the stores keep their own keys. */
export type StorageKeys = 'theme' | 'chat_list_width' | 'max_cache_size' | 'active_chats_tab' | 'prodApi';

function safe<R>(fn: () => R, fallback: R): R {
  try {
    return fn();
  } catch {
    return fallback;
  }
}

export const storage = {
  /** A text is stored as it is, any other value as its JSON text. */
  set(key: StorageKeys, value: unknown) {
    const text = typeof value === 'string' ? value : JSON.stringify(value);
    safe(() => localStorage.setItem(key, text ?? ''), undefined);
  },
  /** Null when absent or empty; a parsed object when the text looks like one; otherwise the text itself. */
  get<R = any>(key: StorageKeys): R | string | null {
    const text = safe(() => localStorage.getItem(key), null);
    if (text == null || text === '') return null;
    if (text.startsWith('{') && text.endsWith('}')) {
      try {
        return JSON.parse(text) as R;
      } catch {
        return text;
      }
    }
    return text;
  },
  remove(key: StorageKeys) {
    safe(() => localStorage.removeItem(key), undefined);
  },
};

export function useStorage() {
  return storage;
}

export default useStorage;
