declare module 'jsmediatags/dist/jsmediatags.min.js' {
  type Picture = { format: string; data: number[] };
  export type MediaTags = { tags: { artist?: string; album?: string; title?: string; year?: string; picture?: Picture } };
  const jsmediatags: {
    read: (file: Blob, callbacks: { onSuccess: (tag: MediaTags) => void; onError: (error: unknown) => void }) => void;
  };
  export default jsmediatags;
}
