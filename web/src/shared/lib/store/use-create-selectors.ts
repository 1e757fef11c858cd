import type { StoreApi, UseBoundStore } from 'zustand';

type WithSelectors<S> = S extends { getState: () => infer T } ? S & { use: { [K in keyof T]: () => T[K] } } : never;

/** Adds `store.use.<key>()` hooks to a plain zustand store, one per top-level key it holds now. */
export function useCreateSelectors<S extends UseBoundStore<StoreApi<object>>>(store: S): WithSelectors<S> {
  const s = store as WithSelectors<S>;
  const use: Record<string, () => unknown> = {};
  for (const key of Object.keys(store.getState())) {
    use[key] = () => store((state) => (state as Record<string, unknown>)[key]);
  }
  (s as any).use = use;
  return s;
}
