/**
 * A script of its own, fetched the first time it is asked for and then kept. A failed fetch is forgotten:
 * the next ask fetches again, where a kept failure would leave the library missing until the page reloads.
 */
export function loadOnce<T>(load: () => Promise<T>): () => Promise<T> {
  let pending: Promise<T> | undefined;
  return () =>
    (pending ??= load().catch((error: unknown) => {
      pending = undefined;
      throw error;
    }));
}
