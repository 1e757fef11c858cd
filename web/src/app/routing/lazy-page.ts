import { createElement, use, type ComponentType, type ReactElement } from 'react';

export interface LazyPage {
  (): ReactElement;
  /** Fetches the page's code; resolves once it can render without suspending. */
  preload(): Promise<void>;
}

/**
 * A page whose code is fetched the first time it is needed. Unlike React.lazy it renders at once
 * when its code has been preloaded, so a screen can wait for the next one before it leaves.
 */
export function lazyPage(load: () => Promise<{ default: ComponentType }>): LazyPage {
  let loaded: ComponentType | undefined;
  let pending: Promise<void> | undefined;
  const preload = () =>
    (pending ??= load().then(
      (m) => {
        loaded = m.default;
      },
      (e) => {
        pending = undefined; // a failed fetch may be tried again
        throw e;
      },
    ));
  function Page() {
    if (!loaded) use(preload());
    return createElement(loaded!);
  }
  return Object.assign(Page, { preload });
}
