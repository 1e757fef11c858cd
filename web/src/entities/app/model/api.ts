import { useMutation, useQueryClient } from '@tanstack/react-query';
import { axiosClient } from '@/shared/lib/axios-client';
import { useLazyGetFile } from '@/shared/lib/media-fetch';

export const appApi = {
  /** [enable, query]: fetches `url` as raw bytes once enabled (for that address); never stale. */
  handleLazyGetFile<T extends ArrayBuffer | Blob = ArrayBuffer>(url: string, type: 'arraybuffer' | 'blob') {
    return useLazyGetFile<T>(url, type);
  },

  handleGlobalMute() {
    const queryClient = useQueryClient();
    return useMutation({
      mutationFn: (mute: boolean) => axiosClient.post('/api/v2/user/mute', { a: 2 }, { params: { mute: mute ? 1 : 0 } }),
      onSuccess: () => queryClient.invalidateQueries({ queryKey: ['get-viewer'] }),
    });
  },
};
