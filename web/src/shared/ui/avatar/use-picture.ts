// Minimal stand-in for the media fetch (`useFetchMediaContent`) until the shared hook lands:
// the address is shown as it is and the browser fetches it.
export function useFetchMediaContent({ url }: { url?: string | null; name?: string; fileType?: string }) {
  return {
    src: url ?? '',
    isLoading: false,
    error: null as unknown,
    getFileBlob: async () => (url ? (await fetch(url)).blob() : null),
  };
}
