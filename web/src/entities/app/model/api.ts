import { useState } from 'react';
import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { axiosClient, type ResponseRecord } from '@/shared/lib/axios-client';

export const appApi = {
  /** [enable, query]: fetches `url` as raw bytes once enabled; never stale. */
  handleLazyGetFile<T extends ArrayBuffer | Blob = ArrayBuffer>(url: string, type: 'arraybuffer' | 'blob') {
    const [enabled, setEnabled] = useState(false);
    const query = useQuery({
      queryKey: ['get-files', url],
      queryFn: () => axiosClient.get<T>(url, { responseType: type }),
      enabled: enabled && !!url,
      staleTime: Infinity,
      select: (res: ResponseRecord<T>) => res.data,
    });
    return [() => setEnabled(true), query] as const;
  },

  handleGlobalMute() {
    const queryClient = useQueryClient();
    return useMutation({
      mutationFn: (mute: boolean) => axiosClient.post('/api/v2/user/mute', { a: 2 }, { params: { mute: mute ? 1 : 0 } }),
      onSuccess: () => queryClient.invalidateQueries({ queryKey: ['get-viewer'] }),
    });
  },
};
