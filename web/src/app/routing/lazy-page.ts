import { createElement, Suspense, use, type ComponentType, type ReactElement } from 'react';
import { SectionBoundary } from './section-boundary';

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
  let attempt: Promise<void> | undefined;
  let failed = false;
  // A failed fetch stays failed for rendering (the section's boundary shows it) until a preload,
  // such as its "Повторить", starts a new one: a render never starts fetches by itself in a loop.
  const preload = () => {
    if (!attempt || failed) {
      failed = false;
      attempt = load().then(
        (m) => {
          loaded = m.default;
        },
        (e) => {
          failed = true;
          throw e;
        },
      );
    }
    return attempt;
  };
  function Code() {
    if (!loaded) use(attempt ?? preload());
    return createElement(loaded!);
  }
  // each page has its own boundary: a failed one leaves the layout around it in place
  function Page() {
    return createElement(SectionBoundary, { onRetry: preload }, createElement(Suspense, { fallback: null }, createElement(Code)));
  }
  return Object.assign(Page, { preload });
}
