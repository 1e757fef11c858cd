import { useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { axiosClient, type ResponseRecord } from '@/shared/lib/axios-client';

/**
 * [enable, query]: fetches `url` as raw bytes through the backend client once enabled; never stale.
 * The enabling belongs to one address: when the item's address changes, the new one waits for
 * its own enabling (its disk copy may be there), it is not fetched at once.
 */
export function useLazyGetFile<T extends ArrayBuffer | Blob = ArrayBuffer>(url: string, type: 'arraybuffer' | 'blob', held = false) {
  // bytes the caller knows are held need no fetch: such a view starts enabled, and asking it to
  // enable renders it no second time (a page of bubbles with the same avatar would render each twice)
  const [enabledFor, setEnabledFor] = useState<string | null>(held ? url : null);
  const query = useQuery({
    queryKey: ['get-files', url],
    queryFn: () => axiosClient.get<T>(url, { responseType: type }),
    enabled: !!url && enabledFor === url,
    staleTime: Infinity,
    select: (res: ResponseRecord<T>) => res.data,
  });
  return [() => setEnabledFor(url), query] as const;
}
